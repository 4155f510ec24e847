// Start and end of a program that runs one window's message loop.
//
// The program registers one exit routine. It runs exactly once, always on the window's
// thread: when the message loop has ended (finish_program) or when end_program is called,
// from that thread or from any other one.
#pragma once

#include <windows.h>

namespace qz {

using ExitRoutine = void (*)();

// DLLs loaded by name from the system folder only; OLE for the calling thread (the window's
// thread); and the folder of the program's own file as the current folder, which every started
// program inherits (nothing of the system is looked for there).
void start_program();
void register_exit_routine(ExitRoutine routine);
// The window whose thread takes end requests from other threads. Call it on that thread.
void attach_program_window(HWND window);
// The normal end after the message loop: the exit routine, then what start_program set up.
void finish_program();

namespace testing {
// Looks the WOW64 functions up in `module` instead of kernel32, as on an older Windows.
void use_kernel32_module(HMODULE module);
}  // namespace testing

}  // namespace qz
