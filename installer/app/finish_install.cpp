#include "driver_step.h"

#include "device_scans.h"
#include "installer_globals.h"
#include "link_settings.h"
#include "system_operations.h"
#include "window_states.h"

namespace qz {

void finish_install() {
    const ChannelLayout layout = detect_channel_layout();
    set_status_caption("正在识别型号.....");
    sleep_ms(500);
    shell_execute(ShellOperationOpen, InstallDirectory + "\\qzmixer.exe");
    if (layout == 71) {
        set_status_caption("型号为7.1声卡");
        sleep_ms(600);
        run_command_line("cmd /c \"" + InstallDirectory + "\\基础效果\\7.1效果.qz\"", false,
                         ShowMode::Hidden);
    } else {
        sleep_ms(600);
        run_command_line("cmd /c \"" + InstallDirectory + "\\基础效果\\5.1效果.qz\"", false,
                         ShowMode::Hidden);
        set_status_caption("型号为5.1声卡");
    }
    sleep_ms(600);
    shell_execute(std::nullopt, links::WebPage);
    end_program(0);
}

}  // namespace qz
