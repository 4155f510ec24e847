/*
 * Installs the driver once the device tool is written and the devices are rescanned. Each failing
 * outcome goes through report_failure, which leaves the window idle again. On success it registers
 * the mixer's autorun, shows the installed device's description and finishes the installation,
 * which ends the program.
 */
#include "driver_step.h"

#include "device_scans.h"
#include "driver_installation.h"
#include "installer_globals.h"
#include "registrations.h"
#include "system_operations.h"
#include "window_states.h"

namespace qz {

void install_driver_step() {
    set_status_caption("正在安装驱动.....");
    if (!write_devcon_tool()) {
        report_failure("初始化失败");
        return;
    }
    devcon_rescan();
    switch (install_driver()) {
    case ToolNotWritten:
        report_failure("初始化失败");
        return;
    case AlreadyInstalled:
        report_failure("你已经安装过：" + find_installed_device() + "  --请卸载后重启在安装");
        return;
    case NoSupportedDevice:
        report_failure("未检出到可用的设备");
        return;
    case UpdateNotTaken:
        report_failure("安装失败请检查你的设备或重启后在试一试");
        return;
    case Installed:
        break;
    }
    // The answer is not read, so a refused write does not stop the finish.
    register_mixer_autorun(InstallDirectory + "\\qzmixer.exe");
    show_message_box("安装完成：" + find_installed_device() + " 祝你使用愉快", 0, Text(MessageTitle));
    finish_install();
}

}  // namespace qz
