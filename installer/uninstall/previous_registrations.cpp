#include "previous_registrations.h"

#include "system_operations.h"

namespace qz {

namespace {

// The classes root still lists the extensions and file types an earlier installation made.
constexpr const char* ClassesRootItems[] = {
    ".qz",
    ".qza",
    ".qzl",
    ".qzp",
    ".qzs",
    ".qzsfc",
    ".rifx",
    "qZAddOn",
    "qZToviSource",
    "qZFXLibrary",
    "qZPluginPresets",
    "qZSettings",
    "qZSkinFile",
    "qZSoundFontCollection",
};

// The same class keys as they lie under the current user's and the machine's software keys;
// ".tv" and "qZRifxBinary" are reached only here.
constexpr const char* SoftwareClassesItems[] = {
    "SOFTWARE\\Classes\\.tv",
    "SOFTWARE\\Classes\\.qz",
    "SOFTWARE\\Classes\\.qza",
    "SOFTWARE\\Classes\\.qzl",
    "SOFTWARE\\Classes\\.qzp",
    "SOFTWARE\\Classes\\.qzs",
    "SOFTWARE\\Classes\\.qzsfc",
    "SOFTWARE\\Classes\\.rifx",
    "SOFTWARE\\Classes\\qZAddOn",
    "SOFTWARE\\Classes\\qZToviSource",
    "SOFTWARE\\Classes\\qZFXLibrary",
    "SOFTWARE\\Classes\\qZPluginPresets",
    "SOFTWARE\\Classes\\qZRifxBinary",
    "SOFTWARE\\Classes\\qZSettings",
    "SOFTWARE\\Classes\\qZSkinFile",
    "SOFTWARE\\Classes\\qZSoundFontCollection",
};

constexpr const char* FamilyKey = "Software\\qZ";
constexpr const char* Autorun64BitWindows =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run\\qZ Mixer";
constexpr const char* Autorun32BitWindows =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\qZ Mixer";

}  // namespace

void remove_previous_registrations() {
    for (const char* path : ClassesRootItems) delete_registry_item(RootClasses, path);
    for (const char* path : SoftwareClassesItems) delete_registry_item(RootCurrentUser, path);
    for (const char* path : SoftwareClassesItems) delete_registry_item(RootLocalMachine, path);
    delete_registry_item(RootCurrentUser, FamilyKey);
    // The autorun value lies where the autorun registration put it for this bitness.
    if (is_64bit_windows()) delete_registry_item(RootLocalMachine, Autorun64BitWindows);
    if (!is_64bit_windows()) delete_registry_item(RootLocalMachine, Autorun32BitWindows);
}

}  // namespace qz
