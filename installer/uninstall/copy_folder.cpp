/*
 * Walks the source folder with FindFirstFileA and FindNextFileA and recreates it under a held
 * folder, recursing into each subfolder with the new destination as its parent.
 */
#include "copy_folder.h"

#include "win32_handles.h"

namespace qz {

void copy_folder(const Text& source_folder, const HeldFolder& parent, const Text& name) {
    // The source lies in the installation folder, which only administrators can write.
    const Text source = source_folder + "\\";
    WIN32_FIND_DATAA entry{};
    FindHandle search(FindFirstFileA((source + "*").c_str(), &entry));
    if (!search) return;
    // The destination is made only once the source listing opens, so a missing source creates
    // nothing.
    const HeldFolder destination = parent.make_own_folder(name);
    if (!destination) return;
    do {
        const Text entry_name = entry.cFileName;
        if (entry_name == "." || entry_name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            copy_folder(source + entry_name, destination, entry_name);
        } else {
            destination.copy_file(entry_name, source + entry_name);
        }
    } while (FindNextFileA(search.get(), &entry));
}

}  // namespace qz
