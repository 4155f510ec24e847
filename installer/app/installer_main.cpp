#include "installer_main.h"
#include "driver_installation.h"
#include "installer_globals.h"
#include "installer_observer.h"
#include "qztool_window.h"
#include "private_folder.h"
#include "registry_object.h"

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

void create_registry_object() { registry_object.reset(new RegistryHelper()); }

void on_program_exit() {
    testing::ProgramExitReport report;
    report.install_directory = InstallDirectory;
    report.install_directory_set = !InstallDirectory.empty();
    if (globals_held_by_worker()) {
        // A worker still uses them; the end of the process takes them instead.
        report.kept_for_worker = true;
    } else {
        if (!InstallDirectory.empty()) {
            Text().swap(InstallDirectory);
            report.install_directory_released = true;
        }
        if (registry_object) {
            registry_object.reset();
            report.registry_object_released = true;
        }
        if (!DeviceToolPath.empty()) Text().swap(DeviceToolPath);
        if (!DriverInfPath.empty()) Text().swap(DriverInfPath);
    }
    // Also when the window is closed in the middle of an installation: its files go now, or at
    // the next restart what a running program or the worker still holds; a worker that goes on
    // until the process ends makes no new folder.
    close_private_folder();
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

int run_installer() {
    int exit_code = installer_main();
    if (globals_held_by_worker()) ExitProcess(static_cast<UINT>(exit_code));
    return exit_code;
}

}  // namespace qz
