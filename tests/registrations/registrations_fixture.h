// Fixtures for the registration tests: keys whose writes Windows refuses, and a look at
// which system folder the calling thread currently sees.
#pragma once

#include <windows.h>

#include <string>

namespace qztest {

// Creates the key (in the caller's registry view) and gives it an access list that refuses
// writing values and creating subkeys to everybody, while reading and deleting stay allowed.
bool make_write_refusing_key(HKEY root, const std::string& path);

// The machine type (IMAGE_FILE_MACHINE_*) of kernel32.dll as the calling thread sees it in
// the system folder: a 32-bit thread with WOW64 redirection in force sees the 32-bit copy.
WORD system_kernel32_machine();

}  // namespace qztest
