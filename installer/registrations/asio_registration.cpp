#include "registrations.h"
#include "system_operations.h"

namespace qz {

namespace {

// Silent registration: a missing library or a failing registration shows nothing. The tool is
// named by its full path: cmd would look for a bare "regsvr32" in the current folder first.
bool run_regsvr32(const Text& library) {
    return run_command_line(command_processor_line(quoted_system_program("regsvr32.exe") + " /S \"" + library + "\""),
                            true, ShowMode::Hidden);
}

}  // namespace

void register_asio_dlls(const Text& x86_dll, const Text& x64_dll) {
    run_regsvr32(x86_dll);
    if (!is_64bit_windows()) return;
    // With redirection off the system folder's path names the 64-bit command processor, and
    // in it the 64-bit regsvr32 of the real system folder.
    Wow64RedirectionOff redirection_off(true);
    run_regsvr32(x64_dll);
}

}  // namespace qz
