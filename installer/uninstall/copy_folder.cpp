#include "copy_folder.h"

#include "system_operations.h"
#include "win32_handles.h"

namespace qz {

void copy_folder(const Text& source_folder, const Text& destination_folder) {
    // The source lies in the installation folder, which only administrators can write.
    const Text source = source_folder + "\\";
    WIN32_FIND_DATAA entry{};
    FindHandle search(FindFirstFileA((source + "*").c_str(), &entry));
    if (!search) return;
    const HeldFolder destination = HeldFolder::make_own(destination_folder);
    if (!destination) return;
    do {
        const Text name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            copy_folder(source + name, destination.path() + name);
        } else {
            copy_file(source + name, destination.path() + name);
        }
    } while (FindNextFileA(search.get(), &entry));
}

}  // namespace qz
