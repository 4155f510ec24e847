#include "uninstall_entry_and_shortcuts.h"

#include "copy_folder.h"
#include "install_directory.h"
#include "system_operations.h"

namespace qz {

namespace {

constexpr const char* UninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\qZ-Audio-driver";
constexpr const char* DisplayName = "qZ-Audio-driver 5.10.0.3552";
constexpr const char* DisplayVersion = "q5.10.0.3552";
constexpr const char* Publisher = "qZ Project";

// Every shortcut carries the same description.
constexpr const char* ShortcutDescription = "qZ";

constexpr const char* StartMenuFolder = "qZ-Audio-driver";

struct UninstallValue {
    const char* name;
    const Text& value;
};

}  // namespace

bool write_uninstall_entry_and_shortcuts(const Text& uninstaller_path, const Text& setup_tool_path) {
    const Text display_name = DisplayName;
    const Text display_version = DisplayVersion;
    const Text publisher = Publisher;
    const UninstallValue entry[] = {
        {"DisplayName", display_name},
        {"UninstallString", uninstaller_path},
        {"DisplayIcon", setup_tool_path},
        {"DisplayVersion", display_version},
        {"Publisher", publisher},
    };
    bool entry_written = true;
    for (const UninstallValue& value : entry) {
        entry_written = write_registry_value(RootLocalMachine, Text(UninstallKey) + "\\" + value.name, value.value) &&
                        entry_written;
    }
    if (!entry_written) return false;

    // The desktop and the start menu are the user's to write. Each folder is held while the
    // program writes into it and reached by the path its handle resolves to, its own folders
    // there are never links, and each file goes in new, never through a link at its name.
    const Text description = ShortcutDescription;
    const Text mixer = InstallDirectory + "\\qzmixer.exe";
    const HeldFolder desktop = HeldFolder::open(special_folder_path(SpecialFolder::Desktop));
    if (desktop) {
        create_shortcut(desktop.path() + "qzmixer.lnk", mixer, description);
        copy_folder(InstallDirectory + "\\基础效果", desktop.path() + "基础效果");
    }
    // One level only: the start-menu programs folder exists. On a second installation the
    // folder is there already and the shortcuts inside are replaced.
    const HeldFolder menu = HeldFolder::make_own(special_folder_path(SpecialFolder::Programs) + StartMenuFolder);
    if (menu) create_shortcut(menu.path() + "qzmixer.lnk", mixer, description);
    if (desktop) copy_file(InstallDirectory + "\\效果下载.url", desktop.path() + "效果下载.url");
    if (menu) create_shortcut(menu.path() + "Uninstall.lnk", InstallDirectory + "\\uninst.exe", description);
    return true;
}

}  // namespace qz
