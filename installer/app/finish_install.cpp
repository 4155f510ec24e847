#include "driver_step.h"

#include "device_scans.h"
#include "install_sequence.h"
#include "installer_globals.h"
#include "link_settings.h"
#include "registrations.h"
#include "system_operations.h"
#include "window_states.h"

namespace qz {

namespace {

// The mixer and the settings file are started as this installation registered them, by the
// mixer's full path: the shell and the command processor would look the program for a
// document up in the classes, where the user's own entries win.
void start_mixer() {
    run_command_line("\"" + InstallDirectory + "\\qzmixer.exe\"", false);
}

void open_settings_file(const char* file_name) {
    run_command_line(associated_command_line(".qz", InstallDirectory + "\\qzmixer.exe",
                                             "\"" + InstallDirectory + "\\基础效果\\" + file_name + "\""),
                     false);
}

}  // namespace

void finish_install() {
    const ChannelLayout layout = detect_channel_layout();
    set_status_caption("正在识别型号.....");
    sleep_ms(500);
    start_mixer();
    if (layout == 71) {
        set_status_caption("型号为7.1声卡");
        sleep_ms(600);
        open_settings_file("7.1效果.qz");
    } else {
        sleep_ms(600);
        open_settings_file("5.1效果.qz");
        set_status_caption("型号为5.1声卡");
    }
    sleep_ms(600);
    shell_execute(std::nullopt, links::WebPage);
    remove_installation_files();
    // Done with the globals: the exit routine may release them now.
    release_globals_from_worker();
    end_program(0);
}

}  // namespace qz
