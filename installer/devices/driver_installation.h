// Installing the kernel driver with the device console tool: the tool and the driver package
// are written from the image into the program's private folder, the devices
// are rescanned, and the package is applied to the supported card found.
#pragma once

#include "gbk_text.h"

namespace qz {

// What install_driver returns.
enum DriverInstallResult : int {
    Installed = 0,          // after the update a device carries the family's description
    ToolNotWritten = 1,     // the device console tool or the driver package could not be written
    AlreadyInstalled = 2,   // before any update a device carried the family's description
    NoSupportedDevice = 3,  // no supported card is present
    UpdateNotTaken = 4,     // after the update and two re-checks no device carries it
};

// The private folder followed by "devcon.exe", set by write_devcon_tool after a successful
// write; and followed by "qz.inf", set by write_driver_package. The program's exit
// routine releases both.
extern Text DeviceToolPath;
extern Text DriverInfPath;

// Writes the x64 tool on 64-bit Windows, else the x86 one; true when the file was written
// and holds the image's bytes. The file is then held (no other process can change, replace
// or delete it) until release_driver_files or the next write.
bool write_devcon_tool();

// Writes qz.cat, qz.inf and qz.sys (x64 or x86, as the tool), holds each as the tool, and sets
// DriverInfPath. True when all three were written and hold the image's bytes.
bool write_driver_package();

// Lets go of the tool and package files once the tool has run for the last time.
void release_driver_files();

// Runs the tool's rescan command hidden through cmd and waits for it to end.
void devcon_rescan();

// Writes the tool and the package, rescans, and applies the package to the supported card
// unless a family driver is installed already. A tool or package that could not be written
// as the program's own gives ToolNotWritten: nothing runs. The files are let go on return.
DriverInstallResult install_driver();

}  // namespace qz
