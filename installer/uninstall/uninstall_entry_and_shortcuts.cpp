#include "uninstall_entry_and_shortcuts.h"

#include "copy_folder.h"
#include "install_directory.h"
#include "system_operations.h"
#include "user_folder.h"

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

    // The desktop and the start menu are the user's to write, and wherever the user's settings
    // say: a folder that lies in one of the machine's, where the user could not have written,
    // gets nothing. Each folder is held while the program writes into it, every entry is made
    // relative to the held folder, its own folders there are never links, and each file goes in
    // new, never through a link at its name.
    const Text description = ShortcutDescription;
    const Text mixer = InstallDirectory + "\\qzmixer.exe";
    const HeldFolder desktop = open_user_folder(special_folder_path(SpecialFolder::Desktop), InstallDirectory);
    create_shortcut(desktop, "qzmixer.lnk", mixer, description);
    copy_folder(InstallDirectory + "\\基础效果", desktop, "基础效果");
    // One level only: the start-menu programs folder exists. On a second installation the
    // folder is there already and the shortcuts inside are replaced.
    const HeldFolder menu =
        open_user_folder(special_folder_path(SpecialFolder::Programs), InstallDirectory).make_own_folder(StartMenuFolder);
    create_shortcut(menu, "qzmixer.lnk", mixer, description);
    desktop.copy_file("效果下载.url", InstallDirectory + "\\效果下载.url");
    create_shortcut(menu, "Uninstall.lnk", InstallDirectory + "\\uninst.exe", description);
    return true;
}

}  // namespace qz
