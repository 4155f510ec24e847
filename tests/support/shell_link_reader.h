// Reads a saved shell link back through IShellLinkA (the calling thread must have COM).
#pragma once

#include <ostream>
#include <string>

namespace qztest {

struct ShellLink {
    std::string target;
    std::string description;
    std::string arguments;
    std::string working_folder;
    // The show command as the link file stores it (its header's field at offset 0x3C): Wine's
    // IShellLinkA reports 1 for any stored value.
    int show = 0;
    bool operator==(const ShellLink&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShellLink& link);
// Empty fields when the file cannot be loaded as a link.
ShellLink read_shell_link(const std::string& file);

}  // namespace qztest
