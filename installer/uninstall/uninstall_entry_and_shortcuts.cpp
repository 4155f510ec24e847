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

void write_uninstall_entry_and_shortcuts(const Text& uninstaller_path, const Text& setup_tool_path) {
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
    for (const UninstallValue& value : entry) {
        write_registry_value(RootLocalMachine, Text(UninstallKey) + "\\" + value.name, value.value);
    }

    const Text description = ShortcutDescription;
    create_shortcut(special_folder_path(SpecialFolder::Desktop) + "qzmixer.lnk",
                    InstallDirectory + "\\qzmixer.exe", description);
    copy_folder(InstallDirectory + "\\基础效果", special_folder_path(SpecialFolder::Desktop) + "基础效果");
    // One level only: the start-menu programs folder exists. On a second installation this
    // fails and the shortcuts inside are replaced all the same.
    create_directory(special_folder_path(SpecialFolder::Programs) + StartMenuFolder);
    create_shortcut(special_folder_path(SpecialFolder::Programs) + StartMenuFolder + "\\qzmixer.lnk",
                    InstallDirectory + "\\qzmixer.exe", description);
    copy_file(InstallDirectory + "\\效果下载.url",
              special_folder_path(SpecialFolder::Desktop) + "效果下载.url");
    create_shortcut(special_folder_path(SpecialFolder::Programs) + StartMenuFolder + "\\Uninstall.lnk",
                    InstallDirectory + "\\uninst.exe", description);
}

}  // namespace qz
