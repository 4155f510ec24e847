// The installer's start and end.
#pragma once

namespace qz {

// The program's entry routine: returns 0 once the window's message loop has ended.
int installer_main();
void create_registry_object();
// The exit routine: runs once, on the window's thread, when the program ends.
void on_program_exit();

// What the program's WinMain runs: installer_main, then the end of the process. While a
// worker still runs, the process ends here, so that no static destructor frees what the
// worker uses; otherwise the exit code is returned for the ordinary end.
int run_installer();

}  // namespace qz
