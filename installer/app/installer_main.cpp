#include "installer_main.h"
#include "installer_globals.h"
#include "installer_observer.h"
#include "qztool_window.h"

#include "form.h"
#include "program_lifecycle.h"

namespace qz {

namespace {
testing::ProgramExitObserver exit_observer = nullptr;
testing::WindowLoadedObserver loaded_observer = nullptr;
}  // namespace

namespace testing {
void observe_program_exit(ProgramExitObserver observer) { exit_observer = observer; }
void observe_window_loaded(WindowLoadedObserver observer) { loaded_observer = observer; }
}  // namespace testing

void create_registry_object() {
    // The registry helper object is created here once its class is part of the program.
}

void on_program_exit() {
    testing::ProgramExitReport report;
    report.install_directory = InstallDirectory.text();
    report.install_directory_set = InstallDirectory.is_set();
    if (globals_held_by_worker()) {
        // A worker still reads them; the end of the process takes them instead.
        report.kept_for_worker = true;
    } else {
        report.install_directory_released = InstallDirectory.is_set();
        InstallDirectory.release();
    }
    if (exit_observer) exit_observer(report);
}

int installer_main() {
    start_program();
    create_registry_object();
    register_exit_routine(on_program_exit);
    if (HWND window = load_qztool_window()) {
        if (loaded_observer) loaded_observer();
        attach_program_window(window);
        ui::run_message_loop();
    }
    finish_program();
    return 0;
}

}  // namespace qz
