#include "program_lifecycle.h"
#include "system_operations.h"
#include "window_thread.h"

#include <ole2.h>

#include <atomic>
#include <vector>

namespace qz {

namespace {

ExitRoutine exit_routine = nullptr;
bool exit_routine_ran = false;
bool ole_started = false;
DWORD start_thread = 0;
// Read by any thread that asks for the end while the window's thread may be taking it down.
constinit std::atomic<HWND> program_window{nullptr};

bool on_window_thread() {
    if (HWND window = program_window.load(); window && IsWindow(window)) {
        return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    }
    return GetCurrentThreadId() == start_thread;
}

void release_start_up() {
    if (!exit_routine_ran) {
        exit_routine_ran = true;
        if (exit_routine) exit_routine();
    }
    if (HWND window = program_window.exchange(nullptr); window && IsWindow(window)) {
        DestroyWindow(window);
    }
    if (ole_started) {
        ole_started = false;
        OleUninitialize();
    }
}

// DLLs that the program or the system's libraries load by name from now on come from the
// system folder only, never from the program's own folder or the current folder, where a
// downloaded installer usually lies beside whatever else was downloaded. Windows 7 has the
// call only with its update KB2533623; without it the current folder at least goes.
void load_dlls_from_system_folder_only() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    if (!set_default || !set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryA("");
}

}  // namespace

void start_program() {
    load_dlls_from_system_folder_only();
    start_thread = GetCurrentThreadId();
    ole_started = SUCCEEDED(OleInitialize(nullptr));
    std::vector<char> path(MAX_PATH);
    DWORD length = 0;
    while ((length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    Text folder(path.data(), length);
    std::size_t slash = gbk_last_backslash(folder);
    if (slash != Text::npos) {
        folder.resize(slash + 1);
        SetCurrentDirectoryA(folder.c_str());
    }
}

void register_exit_routine(ExitRoutine routine) { exit_routine = routine; }

void attach_program_window(HWND window) {
    program_window = window;
    // End requests of other threads come as handed-over work.
    take_work_for_window_thread(window);
}

void finish_program() { release_start_up(); }

void end_program(int exit_code) {
    if (on_window_thread()) {
        release_start_up();
        ExitProcess(static_cast<UINT>(exit_code));
    }
    // Blocks until the window's thread has run the exit routine and ended the process.
    run_on_window_thread(program_window.load(), [exit_code] { end_program(exit_code); });
    // No window left to take the request.
    ExitProcess(static_cast<UINT>(exit_code));
}

}  // namespace qz
