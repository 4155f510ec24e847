// Listing a key's subkeys and values, describing a value's type, and deleting a key tree.
//
// The listings let the calling thread's window answer between entries, so a long listing (or
// a tree deletion, which lists every level) does not freeze the window that runs it.
#include "pending_events.h"
#include "registry_helper.h"
#include "win32_handles.h"

#include <string>

namespace qz {

namespace {

// Name buffers hold 256 characters, the terminating zero included.
constexpr DWORD NameBufferSize = 256;

struct TypeDescription {
    DWORD type;
    const char* text;
};

const TypeDescription TypeDescriptions[] = {
    {REG_NONE, "REG_NONE - 字节集，值为："},
    {REG_SZ, "REG_SZ - 字符串值，值为："},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ - 可扩充字符串值，值为："},
    {REG_BINARY, "REG_BINARY - 二进制，值为："},
    {REG_DWORD, "REG_DWORD - DWORD，值为："},
    {REG_MULTI_SZ, "REG_MULTI_SZ - 多字符串值，值为："},
};

}  // namespace

int RegistryHelper::reg_list_subkeys(const Text& full_key_path, std::vector<Text>& names) {
    names.clear();
    RegKey key = open_owned_key(*this, full_key_path);
    if (!key) return -1;
    char name[NameBufferSize];
    for (DWORD index = 0; RegEnumKeyA(key.get(), index, name, NameBufferSize) == ERROR_SUCCESS;
         ++index) {
        names.emplace_back(name);
        process_pending_events();
    }
    return static_cast<int>(names.size());
}

int RegistryHelper::reg_list_values(const Text& full_key_path, std::vector<Text>& names,
                                    std::vector<RegistryData>& data, std::vector<int>& types) {
    names.clear();
    data.clear();
    types.clear();
    RegKey key = open_owned_key(*this, full_key_path);
    if (!key) return -1;
    char name[NameBufferSize];
    for (DWORD index = 0;; ++index) {
        DWORD name_size = NameBufferSize;
        DWORD type = 0;
        DWORD data_size = 0;
        if (RegEnumValueA(key.get(), index, name, &name_size, nullptr, &type, nullptr,
                          &data_size) != ERROR_SUCCESS) {
            break;
        }
        RegistryData buffer(data_size, 0);
        name_size = NameBufferSize;
        if (RegEnumValueA(key.get(), index, name, &name_size, nullptr, &type,
                          buffer.empty() ? nullptr : buffer.data(), &data_size) == ERROR_SUCCESS) {
            names.emplace_back(name, name_size);
            data.push_back(std::move(buffer));
            types.push_back(static_cast<int>(type));
        }
        process_pending_events();
    }
    return static_cast<int>(names.size());
}

Text RegistryHelper::reg_describe_value_type(const Text& full_key_path, const Text& value_name) {
    RegKey key = open_owned_key(*this, full_key_path);
    if (!key) return Text();
    char name[NameBufferSize];
    for (DWORD index = 0;; ++index) {
        DWORD name_size = NameBufferSize;
        DWORD type = 0;
        if (RegEnumValueA(key.get(), index, name, &name_size, nullptr, &type, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            return Text();
        }
        if (Text(name, name_size) != value_name) continue;
        for (const TypeDescription& description : TypeDescriptions) {
            if (description.type == type) return description.text + std::to_string(type);
        }
        return Text();
    }
}

bool RegistryHelper::reg_delete_key_tree(const Text& full_key_path) {
    // Refusing a path that ends in a backslash byte keeps "ROOT\" (the root itself) safe.
    if (full_key_path.empty() || full_key_path.back() == '\\') return false;
    std::size_t slash = gbk_last_backslash(full_key_path);
    Text parent_path = slash == Text::npos ? Text() : full_key_path.substr(0, slash + 1);
    Text leaf_name = slash == Text::npos ? full_key_path : full_key_path.substr(slash + 1);
    RegKey parent = open_owned_key(*this, parent_path);
    if (!parent) return false;
    // The whole list is read before anything below the key is deleted.
    std::vector<Text> subkeys;
    reg_list_subkeys(full_key_path, subkeys);
    for (const Text& subkey : subkeys) reg_delete_key_tree(full_key_path + "\\" + subkey);
    return RegDeleteKeyA(parent.get(), leaf_name.c_str()) == ERROR_SUCCESS;
}

}  // namespace qz
