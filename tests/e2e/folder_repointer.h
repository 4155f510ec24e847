// Another process of the user that re-points a folder link right after the installer has
// checked a file below it: the link (a Unix symbolic link, which Wine shows as a folder link)
// leads to one folder while the installer writes and checks its file there, and to another
// folder, holding a planted file of the same name, from then on. Played on the Linux side by
// repoint_after_check.py, timed by an inotify watch: once the file has been written, closed
// and is read again (the installer's check of what it wrote), the link is re-pointed
// atomically, as a junction is re-pointed on Windows while a file below its old target is open.
#pragma once

#include "wine_test_support.h"

#include <string>

namespace e2e {

class FolderRepointer {
public:
    // `link` (a Windows path whose name does not exist yet) is made to lead to `old_target`;
    // once `file_name` in `old_target` has been written and then read, it leads to `new_target`.
    FolderRepointer(const std::string& link, const std::string& old_target, const std::string& new_target,
                    const std::string& file_name);
    // Ends the watch when it has not re-pointed, and removes the link.
    ~FolderRepointer();
    FolderRepointer(const FolderRepointer&) = delete;
    FolderRepointer& operator=(const FolderRepointer&) = delete;

    // The link leads to the old target and the watch is in place.
    bool in_place() const { return in_place_; }
    // The link was re-pointed (a lasting state: true from then on).
    bool repointed() const;
    // What the watcher said on its standard streams, for failure messages.
    std::string log() const;

private:
    qztest::ScratchFolder control_{"e2e-repointer"};
    std::string link_;
    bool linked_ = false;
    bool in_place_ = false;
};

}  // namespace e2e
