// Opening keys by full key path, and the value operations that open, use and close one key.
#include "registry_helper.h"
#include "win32_handles.h"

#include <string_view>

namespace qz {

namespace {

struct RootName {
    std::string_view name;
    HKEY key;
};

// HKEY_CURRENT_CONFIG is deliberately not reachable through the helper.
const RootName RootNames[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
};

}  // namespace

RegKey open_owned_key(RegistryHelper& helper, const Text& full_key_path, bool create) {
    return RegKey(helper.reg_open_key(full_key_path, create));
}

void RegistryHelper::reg_object_destroy() {}

RegistryHelper* RegistryHelper::reg_object_copy() { return new RegistryHelper; }

// Compared whole with the text before the first backslash: "HKEY_LOCAL_MACHINE\SOFTWARE" gives
// root HKEY_LOCAL_MACHINE and sub-key SOFTWARE; a short form such as HKLM matches no entry and
// gives nullptr.
HKEY RegistryHelper::reg_open_key(const Text& full_key_path, bool create) {
    std::size_t slash = gbk_first_backslash(full_key_path);
    // A path without a backslash names no sub-key and gives nullptr.
    if (slash == Text::npos) return nullptr;
    std::string_view root_name(full_key_path.data(), slash);
    for (const RootName& root : RootNames) {
        if (root.name != root_name) continue;
        Text sub_key = full_key_path.substr(slash + 1);
        HKEY key = nullptr;
        // With create the key is opened when it exists and made when it does not; without it a
        // missing key fails.
        LONG result = create ? RegCreateKeyA(root.key, sub_key.c_str(), &key)
                             : RegOpenKeyA(root.key, sub_key.c_str(), &key);
        return result == ERROR_SUCCESS ? key : nullptr;
    }
    return nullptr;
}

bool RegistryHelper::reg_value_exists(const Text& full_key_path, const Text& value_name) {
    RegKey key = open_owned_key(*this, full_key_path);
    if (!key) return false;
    // An empty name would query the key's default value; here it means only that the key opens.
    if (value_name.empty()) return true;
    // A value longer than 256 bytes makes the query return ERROR_MORE_DATA, so it counts as
    // absent.
    BYTE buffer[256] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    return RegQueryValueExA(key.get(), value_name.c_str(), nullptr, &type, buffer, &size) ==
           ERROR_SUCCESS;
}

// The key is opened, not created: a missing key gives false.
bool RegistryHelper::reg_flush_key(const Text& full_key_path) {
    RegKey key = open_owned_key(*this, full_key_path);
    return key && RegFlushKey(key.get()) == ERROR_SUCCESS;
}

bool RegistryHelper::reg_set_value(const Text& full_key_path, const Text& value_name,
                                   ByteBlock data, int type) {
    // Setting a value creates a missing key first; the key is closed on return.
    RegKey key = open_owned_key(*this, full_key_path, true);
    if (!key) return false;
    // An empty block is written as a null pointer with size 0.
    const BYTE* bytes = data.empty() ? nullptr : data.data();
    return RegSetValueExA(key.get(), value_name.c_str(), 0, static_cast<DWORD>(type), bytes,
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

RegistryData RegistryHelper::reg_get_value(const Text& full_key_path, const Text& value_name,
                                           int* type) {
    RegKey key = open_owned_key(*this, full_key_path);
    if (!key) return {};
    DWORD stored_type = 0;
    DWORD size = 0;
    // Asks only for the size; the result is not checked, as the second call's result decides.
    RegQueryValueExA(key.get(), value_name.c_str(), nullptr, &stored_type, nullptr, &size);
    RegistryData buffer(size, 0);
    LONG result = RegQueryValueExA(key.get(), value_name.c_str(), nullptr, &stored_type,
                                   buffer.empty() ? nullptr : buffer.data(), &size);
    // Filled before the result is checked, so it is written after a failed read too.
    if (type) *type = static_cast<int>(stored_type);
    if (result != ERROR_SUCCESS) return {};
    // A value that grew between the two calls makes the second fail and gives the empty result;
    // one that shrank is cut to the size read.
    buffer.resize(size);
    return buffer;
}

// Only the value goes; the key stays even when left empty.
bool RegistryHelper::reg_delete_value(const Text& full_key_path, const Text& value_name) {
    RegKey key = open_owned_key(*this, full_key_path);
    return key && RegDeleteValueA(key.get(), value_name.c_str()) == ERROR_SUCCESS;
}

}  // namespace qz
