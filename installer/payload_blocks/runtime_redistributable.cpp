#include "runtime_redistributable.h"

#include "blob_vcredist_x86.h"
#include "private_folder.h"
#include "system_operations.h"

namespace qz {

namespace {

// Packed Windows Installer product codes of the run-time; either one counts as installed. Read
// in the machine's own classes: the merged classes view lets a user's own key of that name
// stand in for the machine's, and skip the run-time's setup.
constexpr const char* InstalledProductValues[] = {
    "SOFTWARE\\Classes\\Installer\\Products\\6471EC68FFE9C9C3785518AE9830CA43\\ProductName",
    "SOFTWARE\\Classes\\Installer\\Products\\6E815EB96CCE9A53884E7857C57002F0\\ProductName",
};

}  // namespace

void ensure_vc2008_runtime() {
    for (const char* value : InstalledProductValues) {
        if (registry_value_exists(RootLocalMachine, value)) return;
    }
    // Not the user's application-data folder: Windows looks for a program's DLLs in its own
    // folder first, so a program run with administrator rights from a folder that the user
    // can write runs whatever DLL the user put beside it.
    // Held from the check to the start; once started, the system keeps a running program's
    // file from being changed, and nobody else can write in the private folder.
    const PrivateFile program = write_private_file("vcredist_x86.exe", {blobs::vcredist_x86()});
    if (!program) return;
    // Quoted: a folder with blanks would otherwise make Windows try its first word first.
    run_command_line("\"" + program.path + "\" /q", false);
}

}  // namespace qz
