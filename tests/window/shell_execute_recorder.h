// For test programs built from the installer's code: every call the program makes to the
// shell's ShellExecuteA is written down (verb, file, parameters, folder, show command) before
// the shell gets it. Under Wine a web address is opened with the same verb whether a program
// asks for "open" or for the default verb, so a handler of the address cannot tell them apart;
// the call itself can.
#pragma once

#include <string>

namespace qztest {

using CallRecorder = void (*)(const std::string& line);

// Points this program's import of shell32's ShellExecuteA at a recorder that hands each call,
// as one line, to `record` and then to the shell. False when the import was not found.
bool record_shell_execute_calls(CallRecorder record);

}  // namespace qztest
