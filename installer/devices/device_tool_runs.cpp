/*
 * Builds the tool's rescan and update command lines for the command processor and runs them
 * hidden; devcon_rescan puts DeviceToolPath into the rescan line and runs it.
 */
#include "device_tool_runs.h"
#include "driver_installation.h"
#include "system_operations.h"

namespace qz {

Text rescan_command_line(const Text& tool_path) {
    return command_processor_line("\"" + tool_path + "\" rescan");
}

Text update_command_line(const Text& tool_path, const Text& inf_path, const Text& hardware_id) {
    return command_processor_line("\"" + tool_path + "\" update \"" + inf_path + "\" \"" + hardware_id + "\"");
}

void run_device_tool(const Text& command_line) {
    // Made before the run and gone after run_command_line has waited for the tool, so redirection
    // is off for this one run only.
    Wow64RedirectionOff redirection_off(is_64bit_windows());
    run_command_line(command_line, true, ShowMode::Hidden);
}

void devcon_rescan() {
    run_device_tool(rescan_command_line(DeviceToolPath));
}

}  // namespace qz
