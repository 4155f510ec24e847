#include "uninstall_entry_and_shortcuts.h"

#include "copy_folder.h"
#include "install_directory.h"
#include "system_operations.h"
#include "uninstall_entry_testing.h"
#include "user_folder.h"

#include <span>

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

// Takes back the values of the entry that this run wrote before one was refused, then the
// entry's key when nothing is left in it. Windows would list a half entry, a name without the
// command that removes the installation. A value this run did not write (an earlier
// installation's) stays.
void remove_written_values(std::span<const UninstallValue> written) {
    const HKEY root = root_key(RootLocalMachine);
    if (!written.empty()) {
        RegKey key;
        if (RegOpenKeyExA(root, UninstallKey, 0, KEY_SET_VALUE, key.put()) == ERROR_SUCCESS) {
            for (const UninstallValue& value : written) RegDeleteValueA(key.get(), value.name);
        }
    }
    RegKey key;
    if (RegOpenKeyExA(root, UninstallKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return;
    DWORD subkeys = 0;
    DWORD values = 0;
    const bool empty = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                        nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       subkeys == 0 && values == 0;
    key.reset();
    if (empty) RegDeleteKeyA(root, UninstallKey);
}

bool write_entry_and_shortcuts(const testing::RegistryValueWriter& write_value, const Text& uninstaller_path,
                               const Text& setup_tool_path) {
    const Text display_name = DisplayName;
    const Text display_version = DisplayVersion;
    const Text publisher = Publisher;
    // Whoever removes the installation runs this command line. Unquoted, a path with blanks
    // ("C:\Program Files\...") would be read as a shorter program's path and arguments.
    const Text uninstall_command = uninstaller_path.empty() ? Text() : "\"" + uninstaller_path + "\"";
    // The icon's path stays bare: it is read as a path with an optional ",index".
    const UninstallValue entry[] = {
        {"DisplayName", display_name},
        {"UninstallString", uninstall_command},
        {"DisplayIcon", setup_tool_path},
        {"DisplayVersion", display_version},
        {"Publisher", publisher},
    };
    const std::span<const UninstallValue> values = entry;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!write_value(RootLocalMachine, Text(UninstallKey) + "\\" + values[i].name, values[i].value)) {
            remove_written_values(values.first(i));
            return false;
        }
    }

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

}  // namespace

bool write_uninstall_entry_and_shortcuts(const Text& uninstaller_path, const Text& setup_tool_path) {
    return write_entry_and_shortcuts(write_registry_value, uninstaller_path, setup_tool_path);
}

namespace testing {

bool write_uninstall_entry_and_shortcuts_with(const RegistryValueWriter& write_value, const Text& uninstaller_path,
                                              const Text& setup_tool_path) {
    return write_entry_and_shortcuts(write_value, uninstaller_path, setup_tool_path);
}

}  // namespace testing

}  // namespace qz
