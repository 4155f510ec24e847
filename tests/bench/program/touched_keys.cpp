/*
 * Lists the registry keys that the registration steps and the ASIO library write, as reg.exe
 * paths. The Run key's path is chosen by Windows bitness, and the class keys are taken from the
 * association tables.
 */
#include "touched_keys.h"

#include "association_table.h"
#include "system_operations.h"

namespace qzbench {

std::vector<std::string> touched_keys() {
    std::vector<std::string> keys = {
        "HKCU\\Software\\qZ",
        // What regsvr32 of the payload's ASIO library writes.
        "HKCU\\Software\\qZTest\\asio",
        qz::is_64bit_windows() ? "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"
                               : "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
        "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers",
    };
    // Class keys are named only under the machine's Software\Classes, once each.
    for (const qz::ExtensionKey& extension : qz::extension_keys()) {
        keys.push_back(std::string("HKLM\\SOFTWARE\\Classes\\") + extension.extension);
    }
    for (const qz::FileAssociation& association : qz::file_associations()) {
        keys.push_back(std::string("HKLM\\SOFTWARE\\Classes\\") + association.prog_id);
    }
    return keys;
}

}  // namespace qzbench
