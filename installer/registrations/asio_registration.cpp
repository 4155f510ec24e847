#include "registrations.h"
#include "system_operations.h"

namespace qz {

namespace {

// Silent registration: a missing library or a failing registration shows nothing.
bool run_regsvr32(const Text& library) {
    return run_command_line("cmd /c regsvr32 /S \"" + library + "\"", true, ShowMode::Hidden);
}

}  // namespace

void register_asio_dlls(const Text& x86_dll, const Text& x64_dll) {
    run_regsvr32(x86_dll);
    if (!is_64bit_windows()) return;
    // With redirection off the 64-bit command processor starts, and it runs the 64-bit
    // regsvr32 from the real system folder.
    Wow64RedirectionOff redirection_off(true);
    run_regsvr32(x64_dll);
}

}  // namespace qz
