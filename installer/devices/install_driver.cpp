#include "device_scans.h"
#include "device_tool_runs.h"
#include "driver_installation.h"

namespace qz {

namespace {

bool family_driver_present() { return find_installed_device() != NotFound; }

}  // namespace

DriverInstallResult install_driver() {
    struct LetGoOnReturn {
        ~LetGoOnReturn() { release_driver_files(); }
    } let_go;
    if (!write_devcon_tool()) return ToolNotWritten;
    // A package that is not the image's own is never handed to the tool.
    if (!write_driver_package()) return ToolNotWritten;
    devcon_rescan();
    if (family_driver_present()) return AlreadyInstalled;

    devcon_rescan();
    Text hardware_id = find_supported_hardware_id();
    if (hardware_id == NotFound) return NoSupportedDevice;

    run_device_tool(update_command_line(DeviceToolPath, DriverInfPath, hardware_id));

    // Windows may take the package only at a later re-enumeration: check twice.
    for (int check = 0; check < 2; ++check) {
        devcon_rescan();
        if (family_driver_present()) return Installed;
    }
    return UpdateNotTaken;
}

}  // namespace qz
