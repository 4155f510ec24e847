// The device console tool and the driver package, written from the image into the program's
// private folder (private_folder.h), which only administrators can write: the tool runs
// there with administrator rights, and Windows looks for its DLLs beside it first, as it reads
// the package's files beside the INF. Each file is also held open, shared for reading only,
// from the moment it is found to hold the image's bytes until the tool's last run.
#include "driver_installation.h"
#include "private_folder.h"
#include "system_operations.h"

#include <iterator>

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

namespace {

struct PackageFile {
    const char* name;
    ByteBlock x86;
    ByteBlock x64;
};

// Written in this order.
const PackageFile DriverPackage[] = {
    {"qz.cat", blobs::qz_cat_x86(), blobs::qz_cat_x64()},
    {"qz.inf", blobs::qz_inf_x86(), blobs::qz_inf_x64()},
    {"qz.sys", blobs::qz_sys_x86(), blobs::qz_sys_x64()},
};

UniqueHandle held_tool;
UniqueHandle held_package[std::size(DriverPackage)];

}  // namespace

bool write_devcon_tool() {
    ByteBlock tool = is_64bit_windows() ? blobs::devcon_x64() : blobs::devcon_x86();
    // Our own hold from an earlier write would keep the name from being cleared.
    held_tool.reset();
    PrivateFile written = write_private_file("devcon.exe", {tool});
    if (!written) return false;
    held_tool = std::move(written.held);
    DeviceToolPath = written.path;
    return true;
}

bool write_driver_package() {
    const bool x64 = is_64bit_windows();
    bool all_written = true;
    for (std::size_t i = 0; i < std::size(DriverPackage); ++i) {
        const PackageFile& file = DriverPackage[i];
        held_package[i].reset();
        PrivateFile written = write_private_file(file.name, {x64 ? file.x64 : file.x86});
        held_package[i] = std::move(written.held);
        all_written = all_written && static_cast<bool>(held_package[i]);
    }
    const Text folder = private_folder();
    if (folder.empty()) return false;
    DriverInfPath = folder + "qz.inf";
    return all_written;
}

void release_driver_files() {
    held_tool.reset();
    for (UniqueHandle& file : held_package) file.reset();
}

}  // namespace qz
