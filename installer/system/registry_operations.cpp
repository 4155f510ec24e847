/*
 * Turns the installer's root numbers and backslash-separated paths into registry calls. Each
 * operation first splits the path at its last backslash into a key path and a value name. Writing
 * opens or creates the key. Deleting tries the value first and then the whole path as a key. The
 * existence check only opens and queries.
 */
#include "system_operations.h"
#include "win32_handles.h"

namespace qz {

std::optional<HKEY> listed_root_key(int root_number) {
    switch (root_number) {
    case RootClasses: return HKEY_CLASSES_ROOT;
    case RootCurrentConfig: return HKEY_CURRENT_CONFIG;
    case RootCurrentUser: return HKEY_CURRENT_USER;
    case RootLocalMachine: return HKEY_LOCAL_MACHINE;
    case RootUsers: return HKEY_USERS;
    default: return std::nullopt;
    }
}

// An unlisted number such as 0 or 9 falls back to HKEY_CURRENT_USER rather than failing.
HKEY root_key(int root_number) { return listed_root_key(root_number).value_or(HKEY_CURRENT_USER); }

RegistryValuePath split_registry_value_path(const Text& path) {
    std::size_t slash = gbk_last_backslash(path);
    // "Version" alone gives an empty key path, so the value is looked up directly under the root
    // key.
    if (slash == Text::npos) return {Text(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

namespace {

struct StoredForm {
    DWORD type;
    const BYTE* data;
    DWORD size;
};

StoredForm stored_form(const RegistryValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        // The data points into the variant itself, so the returned form is only usable while
        // `value` lives.
        return {REG_DWORD, reinterpret_cast<const BYTE*>(number), sizeof(*number)};
    }
    if (const auto* text = std::get_if<Text>(&value)) {
        // The terminating zero is part of the stored text.
        return {REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                static_cast<DWORD>(text->size() + 1)};
    }
    // Neither an integer nor a text, so the variant can only hold a byte block here.
    const auto& block = std::get<ByteBlock>(value);
    return {REG_BINARY, block.data(), static_cast<DWORD>(block.size())};
}

}  // namespace

bool write_registry_value(int root_number, const Text& path, const RegistryValue& value) {
    HKEY root = root_key(root_number);
    auto [key_path, value_name] = split_registry_value_path(path);
    RegKey key;
    // Creation is tried only when opening for writing fails, for example because the key does not
    // exist yet.
    if (RegOpenKeyExA(root, key_path.c_str(), 0, KEY_WRITE, key.put()) != ERROR_SUCCESS &&
        RegCreateKeyA(root, key_path.c_str(), key.put()) != ERROR_SUCCESS) {
        return false;
    }
    StoredForm form = stored_form(value);
    return RegSetValueExA(key.get(), value_name.c_str(), 0, form.type, form.data, form.size) ==
           ERROR_SUCCESS;
}

bool delete_registry_item(int root_number, const Text& path) {
    HKEY root = root_key(root_number);
    auto [key_path, value_name] = split_registry_value_path(path);
    bool deleted = false;
    RegKey key;
    if (RegOpenKeyExA(root, key_path.c_str(), 0, KEY_WRITE, key.put()) == ERROR_SUCCESS) {
        deleted = RegDeleteValueA(key.get(), value_name.c_str()) == ERROR_SUCCESS;
        // The value's key is closed before the whole path is tried as a key.
        key.reset();
    }
    // Not a value: the whole text names a key. Windows refuses a key that has subkeys.
    if (!deleted) deleted = RegDeleteKeyA(root, path.c_str()) == ERROR_SUCCESS;
    return deleted;
}

bool registry_value_exists(int root_number, const Text& path) {
    auto [key_path, value_name] = split_registry_value_path(path);
    RegKey key;
    if (RegOpenKeyExA(root_key(root_number), key_path.c_str(), 0, KEY_READ, key.put()) !=
        ERROR_SUCCESS) {
        return false;
    }
    // With no buffers this only asks whether the value exists, whatever its type or size; an empty
    // name asks about the key's default value.
    return RegQueryValueExA(key.get(), value_name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

}  // namespace qz
