#include "registrations.h"
#include "system_operations.h"
#include "win32_handles.h"

namespace qz {

namespace {

constexpr REGSAM ReadWrite = KEY_READ | KEY_WRITE;

// Only 3 and 4 are ever passed; anything outside the table is a fault of the program itself,
// which stops rather than write somewhere unintended.
HKEY raw_root_key(int root_number) {
    if (std::optional<HKEY> root = listed_root_key(root_number)) return *root;
    Text report = "注册表根键编号无效：" + std::to_string(root_number);
    MessageBoxA(nullptr, report.c_str(), "qZ Audio Driver", MB_OK | MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

}  // namespace

bool write_registry_value_raw(int root_number, const Text& key_path, const Text& value_name,
                              ByteBlock data, int value_type) {
    HKEY root_key = raw_root_key(root_number);
    RegKey root;
    if (RegOpenKeyExA(root_key, "", 0, ReadWrite, root.put()) != ERROR_SUCCESS) return false;
    RegKey key;
    if (RegCreateKeyExA(root.get(), key_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        ReadWrite, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return RegSetValueExA(key.get(), value_name.c_str(), 0, static_cast<DWORD>(value_type),
                          data.empty() ? nullptr : data.data(),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

}  // namespace qz
