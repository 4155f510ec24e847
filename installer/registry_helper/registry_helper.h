// The installer's registry helper object: registry operations on full key paths, texts that
// name the root key in full ("HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.qz") followed by the
// sub-key path. The object holds nothing: apart from reg_open_key, which hands its open key
// to the caller, every operation opens the key it needs and closes it before it returns.
//
// Keys are opened with RegOpenKeyA and created with RegCreateKeyA, which take no access mask
// and no registry view, so a 32-bit program works in its own view.
#pragma once

#include "gbk_text.h"
#include "win32_handles.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace qz {

// Registry data as read back: an owned copy of the value's bytes.
using RegistryData = std::vector<std::uint8_t>;

class RegistryHelper final {
public:
    // Releases nothing: the instance holds nothing. The owner frees it afterwards.
    void reg_object_destroy();
    // A new instance (owned by the caller), indistinguishable from this one.
    RegistryHelper* reg_object_copy();
    // The open key, or nullptr; the caller closes a key it receives. The root name must be
    // one of HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS exactly.
    HKEY reg_open_key(const Text& full_key_path, bool create = false);
    // Number of names listed, or -1 when the key cannot be opened. The list is emptied first.
    int reg_list_subkeys(const Text& full_key_path, std::vector<Text>& names);
    // Number of values listed, or -1 when the key cannot be opened. Element i of the three
    // lists belongs to the same value.
    int reg_list_values(const Text& full_key_path, std::vector<Text>& names,
                                std::vector<RegistryData>& data, std::vector<int>& types);
    // "REG_SZ - 字符串值，值为：1" and the like, or the empty text.
    Text reg_describe_value_type(const Text& full_key_path, const Text& value_name);
    // Without a value name (an empty text counts as none): whether the key opens. With one:
    // whether the value's data can be read into a buffer of 256 bytes.
    bool reg_value_exists(const Text& full_key_path, const Text& value_name = Text());
    bool reg_flush_key(const Text& full_key_path);
    bool reg_set_value(const Text& full_key_path, const Text& value_name, ByteBlock data,
                               int type);
    // The value's data, empty on any failure; `type` (when given) receives the stored type.
    RegistryData reg_get_value(const Text& full_key_path, const Text& value_name,
                                       int* type = nullptr);
    bool reg_set_dword(const Text& full_key_path, const Text& value_name,
                               std::int32_t value);
    std::int32_t reg_get_number(const Text& full_key_path, const Text& value_name);
    bool reg_set_binary(const Text& full_key_path, const Text& value_name, ByteBlock data);
    RegistryData reg_get_binary(const Text& full_key_path, const Text& value_name);
    // The text's bytes as REG_SZ, passed with the text's length (no terminating zero).
    bool reg_set_string(const Text& full_key_path, const Text& value_name,
                                const Text& text);
    Text reg_get_string(const Text& full_key_path, const Text& value_name);
    // Lines separated by CR LF become zero-separated strings ending in two zeros.
    bool reg_set_multi_string(const Text& full_key_path, const Text& value_name,
                                      const Text& lines);
    Text reg_get_multi_string(const Text& full_key_path, const Text& value_name);
    bool reg_set_expand_string(const Text& full_key_path, const Text& value_name,
                                       const Text& text);
    Text reg_get_expand_string(const Text& full_key_path, const Text& value_name);
    // Deletes the key and everything below it; true when the key itself was deleted.
    bool reg_delete_key_tree(const Text& full_key_path);
    bool reg_delete_value(const Text& full_key_path, const Text& value_name);
};

// reg_open_key's key, owned: closed when the owner goes.
RegKey open_owned_key(RegistryHelper& helper, const Text& full_key_path, bool create = false);

}  // namespace qz
