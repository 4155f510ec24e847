// The installer built with an observer: the same start-up, window and exit routine, plus a
// record of the globals before and after the exit routine, of every call to the shell's
// ShellExecuteA, and optional worker threads that use the window-state functions the way the
// install sequence's worker does.
//   installer_probe.exe <record file> [worker-states | busy-worker | finishing]
//     worker-states  a worker makes the window busy, sets a caption and a position, waits
//                    until the licence view is shown, returns the window to idle and ends
//     busy-worker    a worker writes InstallDirectory into the status line without end
//     finishing      a worker runs the finishing of a successful installation, which ends
//                    the program
#include "append_line.h"
#include "driver_step.h"
#include "installer_globals.h"
#include "installer_main.h"
#include "installer_observer.h"
#include "qztool_window.h"
#include "registry_object.h"
#include "shell_execute_recorder.h"
#include "win32_handles.h"
#include "window_states.h"

#include <windows.h>

#include <string>

namespace {

std::string record_file;
std::string mode;

void append_line(const std::string& line) { qztest::append_line(record_file, line); }

// Runs as the exit routine's last step: the report gives the folder as the routine found it,
// the globals themselves show what it left.
void record_exit(const qz::testing::ProgramExitReport& report) {
    append_line("InstallDirectory: " + report.install_directory);
    append_line("after the exit routine: InstallDirectory \"" + qz::InstallDirectory +
                "\", registry helper object " + (qz::registry_object ? "kept" : "gone"));
}

DWORD WINAPI worker_states(void*) {
    qz::enter_busy_state();
    qz::set_status_caption("正在安装驱动.....");
    qz::set_progress_position(42);
    for (int i = 0; i < 1200 && qz::编辑框EX1.shown() != 1; ++i) Sleep(50);
    qz::return_to_idle_state();
    qz::release_globals_from_worker();
    return 0;
}

DWORD WINAPI busy_worker(void*) {
    for (int i = 0;; ++i) {
        qz::set_status_caption(qz::InstallDirectory);
        qz::set_progress_position(i % 101);
        Sleep(5);  // paces the writes; nothing waits for them
    }
}

DWORD WINAPI finishing(void*) { qz::finish_install(); }

void start_worker() {
    LPTHREAD_START_ROUTINE routine = mode == "worker-states" ? worker_states
                                     : mode == "busy-worker" ? busy_worker
                                     : mode == "finishing"   ? finishing
                                                             : nullptr;
    if (!routine) return;
    qz::hold_globals_for_worker();
    qz::UniqueHandle thread(CreateThread(nullptr, 0, routine, nullptr, 0, nullptr));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc > 1) record_file = __argv[1];
    if (__argc > 2) mode = __argv[2];
    if (!qztest::record_shell_execute_calls(append_line)) append_line("ShellExecuteA not recorded");
    qz::testing::observe_program_exit(record_exit);
    qz::testing::observe_window_loaded(start_worker);
    return qz::run_installer();
}
