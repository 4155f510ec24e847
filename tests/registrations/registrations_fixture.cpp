/*
 * Builds registry keys whose writes Windows refuses, and reads the machine type of the system
 * folder's kernel32.dll. make_write_refusing_key creates the key with full access, then
 * refuse_writes replaces the key's access list with one parsed from SDDL text.
 * system_kernel32_machine reads the file's PE headers by byte offset.
 */
#include "registrations_fixture.h"
#include "wine_test_support.h"

#include <sddl.h>

namespace qztest {

namespace {

// Deny KEY_SET_VALUE | KEY_CREATE_SUB_KEY to Everyone, allow the rest.
bool refuse_writes(HKEY key) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool made = ConvertStringSecurityDescriptorToSecurityDescriptorA(
                    "D:(D;;0x6;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr) &&
                RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    // The descriptor is released with LocalFree after use, including when RegSetKeySecurity
    // failed.
    if (descriptor) LocalFree(descriptor);
    return made;
}

}  // namespace

bool make_write_refusing_key(HKEY root, const std::string& path) {
    qz::RegKey key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    return refuse_writes(key.get());
}

WORD system_kernel32_machine() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    Bytes image = read_file(std::string(folder) + "\\kernel32.dll");
    if (image.size() < 0x40) return 0;
    // Offset 0x3C of the DOS header holds the little-endian offset of the PE signature. The
    // machine field is the two bytes after that four-byte signature, and the file size is checked
    // before each read.
    std::size_t header = image[0x3C] | image[0x3D] << 8 | image[0x3E] << 16 | image[0x3F] << 24;
    if (image.size() < header + 6) return 0;
    return static_cast<WORD>(image[header + 4] | image[header + 5] << 8);
}

}  // namespace qztest
