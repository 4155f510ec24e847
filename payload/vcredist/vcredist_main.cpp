// Stand-in of Microsoft's 2008 run-time redistributable for x86, the program that the
// installer writes to the application-data folder and starts with /q.
//
// With /q (quiet setup) it leaves what Windows Installer records for the real package, so
// that a later installation finds the run-time installed: the REG_SZ value "ProductName"
// under HKEY_CLASSES_ROOT\Installer\Products\6471EC68FFE9C9C3785518AE9830CA43 (the packed
// product code). Without /q it only says what it is and installs nothing.
//
// When an end-to-end test holds the stand-ins, it waits for the test before the quiet setup
// (stand_in_hold.h): an installer that waited for the redistributable would stall there.
#include "stand_in_hold.h"
#include "win32_handles.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char ProductKey[] = "Installer\\Products\\6471EC68FFE9C9C3785518AE9830CA43";
constexpr char ProductName[] = "Visual C++ 2008 run-time x86 (qZ stand-in)";

bool quiet_requested() {
    for (int i = 1; i < __argc; ++i) {
        if (_stricmp(__argv[i], "/q") == 0) return true;
    }
    return false;
}

bool record_product() {
    qz::RegKey key;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, ProductKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    return RegSetValueExA(key.get(), "ProductName", 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(ProductName),
                          sizeof(ProductName)) == ERROR_SUCCESS;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (quiet_requested()) {
        qztest::wait_while_held();
        return record_product() ? 0 : 1603;
    }
    MessageBoxA(nullptr,
                "Stand-in of the 2008 run-time redistributable (x86). Run it with /q to record "
                "the product as installed.",
                "vcredist_x86", MB_OK);
    return 0;
}
