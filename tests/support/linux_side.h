// The Linux side of a Wine prefix, for the fixtures that only it can play: Linux paths of
// Windows paths, Linux programs started from a test, and folder links. A folder link under
// Wine is a Unix symbolic link made on the Linux side, which Wine shows to Windows programs as
// a link to the folder it leads to. (Wine makes no links of its own for CreateSymbolicLink.)
#pragma once

#include <initializer_list>
#include <string>

namespace qztest {

// The Linux path of a Windows path (ANSI, GBK under the tests' code page); empty outside Wine
// or when there is none.
std::string unix_path(const std::string& windows_path);

// Runs a Linux program with `arguments` (the first names it) and waits for its end, through
// ntdll's way for Wine's own programs to do so; true when it ended with exit code 0.
bool run_linux_program(std::initializer_list<std::string> arguments);
// Starts one without waiting; true when it was started. It inherits the test's standard
// streams: a program that outlives the test must put its own elsewhere at once, or the test's
// runner waits for it.
bool start_linux_program(std::initializer_list<std::string> arguments);

// Makes a symbolic link at `link` (a Windows path whose last name does not exist yet) leading
// to `target` (a Windows path), with /bin/ln run by Wine on the Linux side. False when either
// path has no Linux counterpart or ln failed.
bool make_unix_symlink(const std::string& target, const std::string& link);
// Removes the link itself (never what it leads to) on the Linux side: Windows programs under
// Wine can remove neither a folder link nor a file link.
bool remove_unix_symlink(const std::string& link);

// A link made for one test and removed at its end, before the scratch folder that holds it:
// a folder walk that removes files would follow the link into its target.
class UnixSymlink {
public:
    UnixSymlink(const std::string& target, const std::string& link)
        : link_(link), made_(make_unix_symlink(target, link)) {}
    ~UnixSymlink() {
        if (made_) remove_unix_symlink(link_);
    }
    UnixSymlink(const UnixSymlink&) = delete;
    UnixSymlink& operator=(const UnixSymlink&) = delete;
    bool made() const { return made_; }

private:
    std::string link_;
    bool made_;
};

}  // namespace qztest
