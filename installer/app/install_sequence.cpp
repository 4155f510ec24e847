#include "install_sequence.h"

#include "blob_payload_archive.h"
#include "driver_installation.h"
#include "driver_step.h"
#include "installer_globals.h"
#include "mx8_presets.h"
#include "plugin_registrations.h"
#include "previous_registrations.h"
#include "private_folder.h"
#include "qztool_window.h"
#include "registrations.h"
#include "runtime_redistributable.h"
#include "system_operations.h"
#include "uninstall_entry_and_shortcuts.h"
#include "window_events.h"
#include "window_states.h"

namespace qz {

// The window's handler gives nothing back, so it never stops the unpacking.
const ZipArchiveComponent ZIP压缩1{[](int percentage) {
    on_zip_progress(percentage);
    return true;
}};

namespace {

constexpr RegistrationStep RegistrationSteps[] = {
    {"正在注册插件.....", [] { return register_plugins(InstallDirectory + "\\"); }, "注册插件失败"},
    {nullptr, [] { return register_mixer_autorun(InstallDirectory + "\\qzmixer.exe"); },
     "注册插件失败"},
    {"正在关联文件.....", [] { return register_file_associations(InstallDirectory + "\\qzmixer.exe"); },
     "关联文件失败"},
    // regsvr32's answers are not read: the libraries register themselves or not.
    {"正在安装ASIO.....",
     [] {
         register_asio_dlls(InstallDirectory + "\\qzasio.dll", InstallDirectory + "\\64\\qzasio.dll");
         return true;
     },
     nullptr},
    {"正在安装配置文件.....", [] { return set_mixer_compat_layer(InstallDirectory + "\\qzmixer.exe"); },
     "安装配置文件失败"},
    {nullptr, [] { return write_mx8_presets(); }, "安装配置文件失败"},
};

// Errors of a file that another program has open.
bool file_in_use(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

// What the user is told when the unpacking failed: when a file of an earlier installation is
// in use (its mixer starts at every logon), which one, and what to do about it.
Text unpacking_failure_message(const UnzipFailure& failure) {
    if (!file_in_use(failure.error)) return "解压文件失败";
    return "解压文件失败：" + failure.target + " 正被其他程序使用，请关闭该程序后再点击安装";
}

// Writes the payload archive into the private folder, where nobody else can write, and unpacks
// it from the file held as the program's own into the installation folder.
int unpack_payload(UnzipFailure& failure) {
    const PrivateFile archive = write_private_file("qZ Audio Driver.temp", {blobs::payload_archive()});
    if (!archive) return UnzipFailed;
    return UnzipToFolder(ZIP压缩1, archive.held.get(), InstallDirectory + "\\", &failure);
}

}  // namespace

void on_install_clicked() {
    // A click queued while the window's thread unpacked, or one made while the worker runs.
    if (window_busy()) return;
    if (选择框EX1.ticked() == 0) {
        编辑框EX1.set_shown(1);
        return;
    }
    enter_busy_state();
    set_status_caption("正在解压文件.....");
    // Only the machine's own program-files folder is a place to install to.
    if (InstallDirectory.empty()) {
        report_failure("获取安装目录失败");
        return;
    }
    remove_previous_registrations();

    // Without every file in place nothing may point at the installation folder.
    UnzipFailure unpacking;
    if (unpack_payload(unpacking) != UnzipSucceeded) {
        report_failure(unpacking_failure_message(unpacking));
        return;
    }
    // Without the entry Windows would list no way to remove what the installation puts there.
    if (!write_uninstall_entry_and_shortcuts(InstallDirectory + "\\uninst.exe", InstallDirectory + "\\qzsetup.exe")) {
        report_failure("写入卸载信息失败");
        return;
    }

    // The worker reads the globals and writes units until its last step; the exit routine
    // leaves them alone while it holds them.
    hold_globals_for_worker();
    if (!StartThread(worker_thread_entry)) release_globals_from_worker();
}

void remove_installation_files() {
    release_driver_files();
    remove_private_folder();
}

bool StartThread(LPTHREAD_START_ROUTINE routine, void* parameter, HANDLE* handle) {
    HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
    if (!thread) return false;
    if (handle) {
        *handle = thread;
    } else {
        CloseHandle(thread);
    }
    return true;
}

DWORD WINAPI worker_thread_entry(void*) {
    {
        // The shell, asked to open the mixer and the web page, may use COM on this thread.
        ComApartment com;
        run_worker_steps();
    }
    // Reached only after a failure, reported and the window idle again; a successful
    // installation ends the program.
    release_globals_from_worker();
    return 0;
}

void run_worker_steps() {
    ensure_vc2008_runtime();
    if (!run_registration_steps()) return;
    install_driver_step();
}

std::span<const RegistrationStep> registration_steps() { return RegistrationSteps; }

bool run_registration_steps() {
    for (const RegistrationStep& step : RegistrationSteps) {
        if (step.caption) set_status_caption(step.caption);
        if (!step.run() && step.failure_message) {
            report_failure(step.failure_message);
            return false;
        }
    }
    return true;
}

}  // namespace qz
