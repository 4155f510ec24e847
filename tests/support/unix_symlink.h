// A folder link under Wine: a Unix symbolic link made on the Linux side, which Wine shows to
// Windows programs as a link to the folder it leads to. (Wine makes no links of its own for
// CreateSymbolicLink.)
#pragma once

#include <string>

namespace qztest {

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
