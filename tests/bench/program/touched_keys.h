// The registry keys that the registration steps write, named as reg.exe takes them, so that
// a script can export them into one .reg file and delete them again.
#pragma once

#include <string>
#include <vector>

namespace qzbench {

// The current user's family tree (plugins, add-on, skin, setup version, effect and MX8
// presets), the ASIO library's own registration, the Run key, the compatibility layers, and
// each class key of the file associations once: both sets of the associations write the
// same keys, since the classes root shows the machine's classes key.
std::vector<std::string> touched_keys();

}  // namespace qzbench
