// The installer's start and end.
#pragma once

namespace qz {

// The program's entry routine: returns 0 once the window's message loop has ended.
int installer_main();
void create_registry_object();
// The exit routine: runs once, on the window's thread, when the program ends.
void on_program_exit();

}  // namespace qz
