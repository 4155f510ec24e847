#include "runtime_redistributable.h"

#include "blob_vcredist_x86.h"
#include "system_operations.h"

namespace qz {

namespace {

// Packed Windows Installer product codes of the run-time; either one counts as installed.
constexpr const char* InstalledProductValues[] = {
    "Installer\\Products\\6471EC68FFE9C9C3785518AE9830CA43\\ProductName",
    "Installer\\Products\\6E815EB96CCE9A53884E7857C57002F0\\ProductName",
};

}  // namespace

UniqueHandle ensure_vc2008_runtime() {
    for (const char* value : InstalledProductValues) {
        if (registry_value_exists(RootClasses, value)) return UniqueHandle();
    }
    Text program = special_folder_path(SpecialFolder::AppData) + "vcredist_x86.exe";
    UniqueHandle own_file = write_and_hold_file(program, {blobs::vcredist_x86()});
    if (!own_file) return UniqueHandle();
    // Quoted: the application-data folder may hold blanks, and unquoted Windows would try
    // "C:\Documents.exe" and the like first.
    run_command_line("\"" + program + "\" /q", false);
    return own_file;
}

}  // namespace qz
