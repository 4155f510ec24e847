#include "registrations.h"
#include "system_operations.h"

namespace qz {

namespace {

// The 32-bit installer names the 32-bit view's node in the path itself.
const char* const RunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const RunKeyOn64BitWindows =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const AutorunValueName = "qZ Mixer";

}  // namespace

bool register_mixer_autorun(const Text& mixer_path) {
    const char* key = is_64bit_windows() ? RunKeyOn64BitWindows : RunKey;
    Text command = "\"" + mixer_path + "\" --startup";
    return write_registry_value_raw(RootLocalMachine, key, AutorunValueName, text_bytes(command),
                                    REG_SZ);
}

}  // namespace qz
