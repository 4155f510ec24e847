// The device console tool and the driver package, written from the image into the current
// user's application-data folder.
#include "driver_installation.h"
#include "system_operations.h"

#include "blob_devcon_x64.h"
#include "blob_devcon_x86.h"
#include "blob_qz_cat_x64.h"
#include "blob_qz_cat_x86.h"
#include "blob_qz_inf_x64.h"
#include "blob_qz_inf_x86.h"
#include "blob_qz_sys_x64.h"
#include "blob_qz_sys_x86.h"

namespace qz {

Text DeviceToolPath;
Text DriverInfPath;

bool write_devcon_tool() {
    ByteBlock tool = is_64bit_windows() ? blobs::devcon_x64() : blobs::devcon_x86();
    Text path = special_folder_path(SpecialFolder::AppData) + "devcon.exe";
    if (!write_bytes_to_file(path, {tool})) return false;
    DeviceToolPath = path;
    return true;
}

void write_driver_package() {
    bool x64 = is_64bit_windows();
    struct PackageFile {
        const char* name;
        ByteBlock block;
    };
    const PackageFile files[] = {
        {"qz.cat", x64 ? blobs::qz_cat_x64() : blobs::qz_cat_x86()},
        {"qz.inf", x64 ? blobs::qz_inf_x64() : blobs::qz_inf_x86()},
        {"qz.sys", x64 ? blobs::qz_sys_x64() : blobs::qz_sys_x86()},
    };
    for (const PackageFile& file : files) {
        write_bytes_to_file(special_folder_path(SpecialFolder::AppData) + file.name, {file.block});
    }
    DriverInfPath = special_folder_path(SpecialFolder::AppData) + "qz.inf";
}

}  // namespace qz
