#include "driver_step.h"

#include "device_scans.h"
#include "installer_globals.h"
#include "link_settings.h"
#include "system_operations.h"
#include "window_states.h"

namespace qz {

namespace {

// cmd keeps a quoted command intact only when it names a program; a document's path would
// lose its quotes and break at the first blank ("C:\Program Files\..."). The outer pair is
// the one cmd strips.
void open_settings_file(const char* file_name) {
    run_command_line(command_processor_line("\"\"" + InstallDirectory + "\\基础效果\\" + file_name + "\"\""), false,
                     ShowMode::Hidden);
}

}  // namespace

void finish_install() {
    const ChannelLayout layout = detect_channel_layout();
    set_status_caption("正在识别型号.....");
    sleep_ms(500);
    shell_execute(ShellOperationOpen, InstallDirectory + "\\qzmixer.exe");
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
    // Done with the globals: the exit routine may release them now.
    release_globals_from_worker();
    end_program(0);
}

}  // namespace qz
