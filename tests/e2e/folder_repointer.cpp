/*
 * Runs the re-pointing watcher through files in its own control folder: the constructor makes the
 * link, starts the Linux-side script with the link, both targets, the file name and the control
 * folder, and waits for the script's "ready" file. repointed and log read the script's "repointed"
 * and "watcher.log" files.
 */
#include "folder_repointer.h"

#include "linux_side.h"

namespace e2e {

using namespace qztest;

FolderRepointer::FolderRepointer(const std::string& link, const std::string& old_target,
                                 const std::string& new_target, const std::string& file_name)
    : link_(link) {
    linked_ = make_unix_symlink(old_target, link);
    if (!linked_) return;
    if (!start_linux_program({"/usr/bin/python3", QZ_REPOINT_SCRIPT, unix_path(old_target), file_name, unix_path(link),
                              unix_path(new_target), unix_path(control_.path())})) {
        return;
    }
    // The watcher makes this file once its watch is set; it stays.
    in_place_ = eventually([&] { return file_exists(control_.file("ready")); });
}

FolderRepointer::~FolderRepointer() {
    // Only a watch that was set and has not fired is asked to stop. The link is removed whenever
    // it was made, even when the script never started.
    if (in_place_ && !repointed()) write_file(control_.file("stop"), "");
    if (linked_) remove_unix_symlink(link_);
}

bool FolderRepointer::repointed() const { return file_exists(control_.file("repointed")); }

std::string FolderRepointer::log() const { return read_text_file(control_.file("watcher.log")); }

}  // namespace e2e
