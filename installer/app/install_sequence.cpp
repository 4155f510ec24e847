#include "install_sequence.h"

#include "blob_payload_archive.h"
#include "driver_step.h"
#include "installer_globals.h"
#include "mx8_presets.h"
#include "plugin_registrations.h"
#include "previous_registrations.h"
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

void on_install_clicked() {
    if (选择框EX1.ticked() == 0) {
        编辑框EX1.set_shown(1);
        return;
    }
    enter_busy_state();
    set_status_caption("正在解压文件.....");
    remove_previous_registrations();

    const Text archive_path = special_folder_path(SpecialFolder::Temp) + "qZ Audio Driver.temp";
    write_bytes_to_file(archive_path, {blobs::payload_archive()});
    UnzipToFolder(ZIP压缩1, archive_path, InstallDirectory + "\\");

    write_uninstall_entry_and_shortcuts(InstallDirectory + "\\uninst.exe",
                                        InstallDirectory + "\\qzsetup.exe");

    // The worker reads the globals and writes units until its last step; the exit routine
    // leaves them alone while it holds them.
    hold_globals_for_worker();
    if (!StartThread(worker_thread_entry)) release_globals_from_worker();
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
    run_worker_steps();
    // Reached only after a failed driver step; a successful one ends the program.
    release_globals_from_worker();
    return 0;
}

void run_worker_steps() {
    ensure_vc2008_runtime();
    run_registration_steps();
    install_driver_step();
}

void run_registration_steps() {
    set_status_caption("正在注册插件.....");
    register_plugins(InstallDirectory + "\\");
    register_mixer_autorun(InstallDirectory + "\\qzmixer.exe");
    set_status_caption("正在关联文件.....");
    register_file_associations(InstallDirectory + "\\qzmixer.exe");
    set_status_caption("正在安装ASIO.....");
    register_asio_dlls(InstallDirectory + "\\qzasio.dll", InstallDirectory + "\\64\\qzasio.dll");
    set_status_caption("正在安装配置文件.....");
    set_mixer_compat_layer(InstallDirectory + "\\qzmixer.exe");
    write_mx8_presets();
}

}  // namespace qz
