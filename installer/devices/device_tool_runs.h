// Command lines of the device console tool and their runs.
#pragma once

#include "gbk_text.h"

namespace qz {

// The tool's command for the system's command processor (command_processor_line). The tool's
// and the INF's paths are quoted, as is the hardware identifier: unquoted, cmd would split the
// command at its "&".
Text rescan_command_line(const Text& tool_path);
Text update_command_line(const Text& tool_path, const Text& inf_path, const Text& hardware_id);

// Runs a command line of the tool hidden and waits for it to end. On 64-bit Windows WOW64
// file-system redirection is off for exactly this run, so cmd and the x64 tool are the
// 64-bit ones.
void run_device_tool(const Text& command_line);

}  // namespace qz
