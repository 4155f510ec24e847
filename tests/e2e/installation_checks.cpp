/*
 * Reads back what an installer run left and compares it with fixed expectations and with the
 * build's payload. places_of_this_machine takes the folders from the shell's own settings,
 * tree_entries lists a folder recursively and sorted, and the expect_ functions feed both into
 * gtest expectations. The private-folder helpers find folders under C:\windows\Temp by the test's
 * prefix, either on disk or inside recorded command lines. They then check what such a folder
 * holds, or that what is left of it is listed for deletion at the next restart, each entry before
 * its folder.
 */
#include "installation_checks.h"

#include "mx8_checks.h"
#include "plugin_golden.h"
#include "plugin_test_support.h"
#include "shell_link_reader.h"
#include "test_handles.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <iterator>
#include <map>

using namespace qztest;
namespace golden = plugin_golden;

namespace e2e {

namespace {

const std::string UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\qZ-Audio-driver";
const std::string RunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string RunKeyOn64BitWindows = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string LayersKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
// The product key under the machine's classes whose ProductName value runtime_registered looks
// for.
const std::string RuntimeKey = "SOFTWARE\\Classes\\Installer\\Products\\6471EC68FFE9C9C3785518AE9830CA43";
const std::string AsioTraceKey = "Software\\qZTest\\asio";

// The shell's current path for the folder. The buffer starts zeroed, so the result is empty when
// the shell writes no path.
std::string special_folder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Drops every trailing backslash so that Places folders end without one; "C:\" becomes "C:".
std::string trimmed(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Depth-first walk: each entry is appended as prefix + name, and a folder is walked with the
// prefix extended by its name and a backslash, giving "a" and then "a\b". "." and ".." are skipped
// so the walk does not loop, and a folder that cannot be listed adds nothing. The order is the
// file system's; tree_entries sorts.
void collect(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    WIN32_FIND_DATAA data;
    qztest::FindHandle find(FindFirstFileA((folder + "\\*").c_str(), &data));
    if (!find) return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        out.push_back(prefix + name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) collect(folder + "\\" + name, prefix + name + "\\", out);
    } while (FindNextFileA(find.get(), &data));
}

// A REG_SZ value as read_value reports one: present, with the terminating zero appended by
// text_with_zero, so expectations can compare whole StoredValues.
StoredValue sz(const std::string& text) { return {true, REG_SZ, text_with_zero(text)}; }

}  // namespace

std::string text_value(HKEY root, const std::string& key, const std::string& name, REGSAM view) {
    return plugin_test::stored_text(read_value(root, key, name, view));
}

Places places_of_this_machine() {
    // The machine's own setting, as a 32-bit program sees it (this test program is one too),
    // never the ProgramFiles variable, which the parent of a program chooses.
    const std::string program_files = trimmed(special_folder(CSIDL_PROGRAM_FILES));
    char temp[MAX_PATH] = {};
    // GetTempPathA takes the folder from the TMP and TEMP variables, so a test that changes them
    // sees the changed folder here; its trailing backslash goes in trimmed.
    GetTempPathA(MAX_PATH, temp);
    // With no program-files folder the install path stays empty instead of becoming "\qZ Project";
    // the missing-folder case checks for that empty path.
    return {program_files.empty() ? std::string() : program_files + "\\qZ Project", trimmed(special_folder(CSIDL_DESKTOPDIRECTORY)),
            trimmed(special_folder(CSIDL_PROGRAMS)), trimmed(special_folder(CSIDL_APPDATA)), trimmed(temp)};
}

// Cuts program_folder() at its last backslash: "C:\b\bin" gives "C:\b".
std::string build_folder() {
    std::string bin = program_folder();
    return bin.substr(0, bin.find_last_of('\\'));
}

std::vector<std::string> tree_entries(const std::string& folder) {
    std::vector<std::string> entries;
    collect(folder, "", entries);
    // Sorted by whole path, as set_difference and the equality checks on listings need.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Checks in three ways: each extra is taken out of the listing (a missing one fails), the two
// sorted listings are compared both ways, and every payload entry is checked in the installation
// folder.
void expect_installation_folder(const Places& places, const std::vector<std::string>& extra) {
    const std::string tree = build_folder() + "\\payload\\archive-tree";
    std::vector<std::string> expected = tree_entries(tree);
    // Stops here when the build's own tree lacks its 124 entries, so a broken build is not
    // reported as a broken installation.
    ASSERT_EQ(expected.size(), 124u) << "the build's archive tree";
    std::vector<std::string> found = tree_entries(places.install);
    for (const std::string& name : extra) {
        // Only the first match is erased, so a name given twice in extra fails the second time.
        auto at = std::find(found.begin(), found.end(), name);
        EXPECT_NE(at, found.end()) << name << " is missing";
        if (at != found.end()) found.erase(at);
    }
    std::vector<std::string> unexpected, missing;
    // Erasing keeps found sorted, and expected is sorted too, as set_difference requires.
    std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(), std::back_inserter(unexpected));
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(), std::back_inserter(missing));
    EXPECT_EQ(unexpected, std::vector<std::string>{}) << "in the installation folder and not in the payload";
    EXPECT_EQ(missing, std::vector<std::string>{}) << "in the payload and not in the installation folder";
    for (const std::string& entry : expected) {
        // Each entry is judged by what it is in the payload: a payload folder must exist as a
        // folder, and a payload file must match byte for byte.
        if (folder_exists(tree + "\\" + entry)) {
            EXPECT_TRUE(folder_exists(places.install + "\\" + entry)) << entry;
        } else {
            EXPECT_TRUE(read_file(places.install + "\\" + entry) == read_file(tree + "\\" + entry))
                << entry << " differs from the archive's entry";
        }
    }
}

void expect_temporary_files(const Places& places) {
    EXPECT_EQ(read_file(places.temp + "\\wqpn.exe"), MarkerBytes);
    EXPECT_FALSE(file_exists(places.temp + "\\" + ArchiveFile)) << "an archive in the temporary folder";
}

void expect_uninstall_entry(const Places& places) {
    // 0 reads in this program's own view, the only one on 32-bit Windows; on 64-bit Windows the
    // 32-bit view is named outright.
    REGSAM view = running_on_64bit_windows() ? KEY_WOW64_32KEY : 0;
    const std::map<std::string, StoredValue> expected = {
        {"DisplayName", sz("qZ-Audio-driver 5.10.0.3552")},
        {"UninstallString", sz("\"" + places.install + "\\uninst.exe\"")},
        {"DisplayIcon", sz(places.install + "\\qzsetup.exe")},
        {"DisplayVersion", sz("q5.10.0.3552")},
        {"Publisher", sz("qZ Project")},
    };
    // Every stored value is read, so an extra or missing value fails the map comparison, not only
    // a wrong text.
    std::map<std::string, StoredValue> stored;
    for (const std::string& name : value_names(HKEY_LOCAL_MACHINE, UninstallKey, view)) {
        stored[name] = read_value(HKEY_LOCAL_MACHINE, UninstallKey, name, view);
    }
    EXPECT_EQ(stored, expected);
    if (running_on_64bit_windows()) {
        EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, UninstallKey, KEY_WOW64_64KEY)) << "not in the 64-bit view";
    }
}

void expect_shortcuts_and_desktop_copies(const Places& places, const std::vector<std::string>& user_files) {
    const qztest::ShellLink mixer{places.install + "\\qzmixer.exe", "qZ", "", "", SW_SHOW};
    const qztest::ShellLink uninstaller{places.install + "\\uninst.exe", "qZ", "", "", SW_SHOW};
    const std::string menu = places.programs + "\\qZ-Audio-driver";
    EXPECT_EQ(read_shell_link(places.desktop + "\\qzmixer.lnk"), mixer);
    EXPECT_EQ(read_shell_link(menu + "\\qzmixer.lnk"), mixer);
    EXPECT_EQ(read_shell_link(menu + "\\Uninstall.lnk"), uninstaller);
    // Exactly these two shortcuts, in tree_entries' sorted order: "Uninstall.lnk" comes first
    // because 'U' sorts before 'q'.
    EXPECT_EQ(tree_entries(menu), (std::vector<std::string>{"Uninstall.lnk", "qzmixer.lnk"}));

    std::vector<std::string> desktop = tree_entries(places.desktop);
    // The installer's own desktop entries: the shortcut, the effects folder, the download link and
    // every entry of the installed effects folder, prefixed with "基础效果\".
    std::vector<std::string> expected = {"qzmixer.lnk", "基础效果", "效果下载.url"};
    for (const std::string& entry : tree_entries(places.install + "\\基础效果")) {
        expected.push_back("基础效果\\" + entry);
    }
    // copies keeps only the installer's entries for the byte checks below; expected also gets the
    // user's files.
    std::vector<std::string> copies = expected;
    expected.insert(expected.end(), user_files.begin(), user_files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(desktop, expected);
    // Three entries are fixed, so six or more means the installed effects folder gave at least
    // three.
    EXPECT_GE(copies.size(), 6u) << "the effects folder holds the payload's files";
    for (const std::string& entry : copies) {
        // The shortcut was checked as a shell link and is skipped here. The folder "基础效果" itself
        // lacks the trailing backslash, so it does not match the prefix either.
        if (entry.rfind("基础效果\\", 0) == 0 || entry == "效果下载.url") {
            EXPECT_TRUE(read_file(places.desktop + "\\" + entry) == read_file(places.install + "\\" + entry)) << entry;
        }
    }
}

void expect_registrations(const Places& places, int installations) {
    const std::string folder = places.install + "\\";
    const std::string mixer = folder + "qzmixer.exe";

    // The family tree: 199 plugins, each with its name; the quoted ones where they belong.
    std::size_t targets = 0, names = 0;
    // A value counts as a name only when it is longer than five characters and ends in ".name", so
    // a value called just ".name" counts as a target. Every value must be REG_SZ.
    for (auto& [name, value] : plugin_test::values_of(HKEY_CURRENT_USER, golden::PluginsKey)) {
        bool is_name = name.size() > 5 && name.compare(name.size() - 5, 5, ".name") == 0;
        (is_name ? names : targets) += 1;
        EXPECT_EQ(value.type, DWORD{REG_SZ}) << name;
    }
    EXPECT_EQ(targets, 199u);
    EXPECT_EQ(names, 199u);
    for (const golden::FinalRegistration& want : golden::QuotedFinalRegistrations) {
        // A golden target is either relative to the installation folder or given whole, as
        // target_in_folder says.
        std::string target = want.target_in_folder ? folder + want.target : want.target;
        EXPECT_EQ(read_value(HKEY_CURRENT_USER, golden::PluginsKey, want.guid), sz(target)) << want.guid;
        EXPECT_EQ(read_value(HKEY_CURRENT_USER, golden::PluginsKey, std::string(want.guid) + ".name"), sz(want.name));
    }
    for (const golden::Preset& preset : golden::Presets) {
        StoredValue stored = read_value(HKEY_CURRENT_USER, std::string(golden::PluginsKey) + "\\" + preset.guid, preset.name);
        EXPECT_EQ(stored.type, DWORD{REG_BINARY}) << preset.guid << " " << preset.name;
        // Only the type and the size of each preset are checked: four bytes per word.
        EXPECT_EQ(stored.data.size(), preset.words.size() * 4) << preset.guid << " " << preset.name;
    }
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, golden::MixerKey, "DefDevice"), (StoredValue{true, REG_DWORD, dword_bytes(0)}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, golden::SetupKey, "Version"), sz("5.10.00.3552 - debug"));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, golden::SkinsKey, golden::Skin), sz("qzskin.qzs"));
    EXPECT_TRUE(read_value(HKEY_CURRENT_USER, golden::AddonsKey, golden::Addon).exists);
    // Sorted first so that the order subkey_names gives does not matter. The family key must hold
    // exactly these five subkeys.
    std::vector<std::string> keys = subkey_names(HKEY_CURRENT_USER, golden::FamilyKey);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Addons", "Mixer", "Plugins", "Setup", "Skins"}));
    mx8_checks::expect_twelve_records();

    // File associations, in the merged classes view and in the machine's own classes key.
    const std::pair<const char*, const char*> extensions[] = {
        {".tv", "qZToviSource"},      {".qz", "qZSettings"},     {".qza", "qZAddOn"},
        {".qzl", "qZFXLibrary"},      {".qzp", "qZPluginPresets"}, {".qzs", "qZSkinFile"},
        {".qzsfc", "qZSoundFontCollection"}, {".rifx", "qZRifxBinary"},
    };
    // The first pass reads HKEY_CLASSES_ROOT with no prefix (the merged view); the second reads
    // HKEY_LOCAL_MACHINE under SOFTWARE\Classes\. *prefix is nonzero only in the second pass.
    for (const char* prefix : {"", "SOFTWARE\\Classes\\"}) {
        HKEY root = *prefix ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
        for (const auto& [extension, prog_id] : extensions) {
            EXPECT_EQ(text_value(root, prefix + std::string(extension), ""), prog_id) << prefix << extension;
            // Each ProgID's DefaultIcon is the quoted mixer path followed by icon index 0.
            EXPECT_EQ(text_value(root, prefix + std::string(prog_id) + "\\DefaultIcon", ""), "\"" + mixer + "\",0")
                << prefix << prog_id;
        }
        EXPECT_EQ(text_value(root, prefix + std::string("qZSettings\\shell"), ""), "Restore");
        EXPECT_EQ(text_value(root, prefix + std::string("qZSettings\\shell\\Restore\\command"), ""),
                  "\"" + mixer + "\" --shell --load-settings %1");
    }

    // Autorun, in the 32-bit view of the machine's software keys on 64-bit Windows.
    const StoredValue autorun = sz("\"" + mixer + "\" --startup");
    if (running_on_64bit_windows()) {
        // From the 64-bit view the WOW6432Node path reaches the 32-bit key; the next check makes
        // sure the 64-bit Run key holds no copy.
        EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, RunKeyOn64BitWindows, "qZ Mixer", KEY_WOW64_64KEY), autorun);
        EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, RunKey, "qZ Mixer", KEY_WOW64_64KEY).exists);
    } else {
        EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, RunKey, "qZ Mixer"), autorun);
    }
    // The compatibility-layer value is named by the mixer's full path.
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, LayersKey, mixer), sz("~ WIN7RTM"));

    // The ASIO library of the installation folder registered itself, once per installation;
    // the payload has no 64-bit copy, so nothing 64-bit registered.
    EXPECT_EQ(text_value(HKEY_CURRENT_USER, AsioTraceKey, "x86"), folder + "qzasio.dll");
    std::string runs;
    // One "x86 parent=x86;" per installation; two installations give "x86 parent=x86;x86
    // parent=x86;".
    for (int i = 0; i < installations; ++i) runs += "x86 parent=x86;";
    EXPECT_EQ(text_value(HKEY_CURRENT_USER, AsioTraceKey, "runs"), runs);
    EXPECT_FALSE(read_value(HKEY_CURRENT_USER, AsioTraceKey, "x64").exists);
}

namespace {

const std::string PrivateFolderPrefix = "qZ-Audio-driver-";

// `path` is C:\windows\Temp\qZ-Audio-driver-<32 hex digits>.
::testing::AssertionResult private_folder_form(const std::string& path) {
    const std::string parent = std::string(PrivateFolderParent) + "\\";
    // The parent and then the prefix are stripped only when they begin the string. Otherwise the
    // rest is empty and fails the digit test, so a path under another folder or with another
    // prefix fails.
    const std::string name = path.rfind(parent, 0) == 0 ? path.substr(parent.size()) : std::string();
    const std::string digits = name.rfind(PrivateFolderPrefix, 0) == 0 ? name.substr(PrivateFolderPrefix.size()) : "";
    // Either case of hex digit passes; a longer tail, such as a file below the folder, fails the
    // size check.
    if (digits.size() == 32 && digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << path << " is not " << parent << PrivateFolderPrefix << " and 32 hex digits";
}

// The build's copy of a file that the installer writes into its private folder.
std::string built_private_file(const std::string& name) {
    // Maps each private-folder file to the build file it must equal: the archive to the payload
    // zip, the redistributable to its built program, the device tool to the copy for this Windows'
    // bitness, and any other name to the driver package of that bitness.
    const std::string arch = running_on_64bit_windows() ? "x64" : "x86";
    if (name == ArchiveFile) return build_folder() + "\\payload\\payload-archive.zip";
    if (name == RuntimeFile) return built_program(RuntimeFile);
    if (name == "devcon.exe") return built_program("devcon\\" + arch + "\\devcon.exe");
    return built_program("driver\\" + arch + "\\" + name);
}

// Where in the list of deletions at the next restart `path` stands; the list's size when it is
// not there.
std::size_t listed_for_deletion_at(const std::vector<std::string>& deletions, const std::string& path) {
    return std::find(deletions.begin(), deletions.end(), "\\??\\" + path) - deletions.begin();
}

// What is left of `folder` is listed for deletion at the next restart, each entry before the
// folder that holds it (Windows deletes them in the list's order).
void expect_rest_listed_for_deletion(const std::string& folder) {
    const std::vector<std::string> deletions = pending_deletions();
    const std::size_t folder_at = listed_for_deletion_at(deletions, folder);
    EXPECT_LT(folder_at, deletions.size()) << folder << " is left and not listed for deletion at restart: "
                                           << ::testing::PrintToString(deletions);
    // Every entry below the folder, nested ones too, must stand before the folder's own entry:
    // with the folder listed at 3, its entries must be at 0 to 2.
    for (const std::string& entry : tree_entries(folder)) {
        const std::size_t at = listed_for_deletion_at(deletions, folder + "\\" + entry);
        EXPECT_LT(at, folder_at) << folder << "\\" << entry << " is left and not listed for deletion before its folder: "
                                 << ::testing::PrintToString(deletions);
    }
}

}  // namespace

std::vector<std::string> private_folders() {
    std::vector<std::string> folders;
    for (const std::string& entry : tree_entries(PrivateFolderParent)) {
        // Only top-level entries with the prefix are taken; nested paths hold a backslash.
        if (entry.find('\\') != std::string::npos || entry.rfind(PrivateFolderPrefix, 0) != 0) continue;
        const std::string path = std::string(PrivateFolderParent) + "\\" + entry;
        // A malformed entry is reported and still returned, so later checks see it too.
        EXPECT_TRUE(private_folder_form(path));
        EXPECT_TRUE(folder_exists(path)) << path << " is no folder";
        folders.push_back(path);
    }
    return folders;
}

std::vector<std::string> private_folders_named(const std::vector<std::string>& command_lines) {
    const std::string start = std::string(PrivateFolderParent) + "\\" + PrivateFolderPrefix;
    std::vector<std::string> folders;
    for (const std::string& line : command_lines) {
        // The search resumes one character after each match, so a folder named twice in one line
        // is found twice; the duplicate is dropped below.
        for (std::size_t at = line.find(start); at != std::string::npos; at = line.find(start, at + 1)) {
            // The folder's name ends at the next backslash, quote or blank, or at the end of the
            // line. For example, "\"C:\windows\Temp\qZ-Audio-driver-<hex>\devcon.exe\" rescan"
            // gives the folder without "\devcon.exe".
            const std::size_t end = line.find_first_of("\\\" ", at + start.size());
            const std::string folder = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            EXPECT_TRUE(private_folder_form(folder)) << line;
            // Kept in the order of first naming; repeats within and across lines are dropped.
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
    }
    return folders;
}

std::string private_folder_named(const std::vector<std::string>& command_lines) {
    const std::vector<std::string> folders = private_folders_named(command_lines);
    EXPECT_EQ(folders.size(), 1u) << "private folders named: " << ::testing::PrintToString(folders) << " in "
                                  << ::testing::PrintToString(command_lines);
    // Any count other than one has been reported above and returns an empty name.
    return folders.size() == 1 ? folders[0] : std::string();
}

void expect_private_folder_holds(const std::string& folder, const std::vector<std::string>& files) {
    // An empty name means private_folder_named has already failed; the checks below would
    // otherwise read paths such as "\qz.sys".
    ASSERT_FALSE(folder.empty());
    std::vector<std::string> expected = files;
    // The listing must equal the names exactly, so an extra file or any nested entry fails.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree_entries(folder), expected) << folder;
    for (const std::string& file : files) {
        const Bytes built = read_file(built_private_file(file));
        // Stops on an empty build file, since comparing with it would pass for an empty written
        // file.
        ASSERT_FALSE(built.empty()) << built_private_file(file);
        EXPECT_TRUE(read_file(folder + "\\" + file) == built) << folder << "\\" << file << " differs from the build's";
    }
}

void expect_private_folder_removed(const std::string& folder, const std::vector<std::string>& left) {
    ASSERT_FALSE(folder.empty());
    // With nothing expected to be left, the name must be neither a folder nor a file. Otherwise
    // exactly the kept files remain, and each of them, then the folder, is pending deletion.
    if (left.empty()) {
        EXPECT_FALSE(file_exists(folder) || folder_exists(folder)) << folder << " is left, holding "
                                                                   << ::testing::PrintToString(tree_entries(folder));
        return;
    }
    std::vector<std::string> expected = left;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree_entries(folder), expected) << "what is left of " << folder;
    expect_rest_listed_for_deletion(folder);
}

void expect_no_private_folder_left() {
    // Every private folder still on disk must be wholly pending deletion; with no folder left the
    // check passes.
    for (const std::string& folder : private_folders()) expect_rest_listed_for_deletion(folder);
}

bool runtime_registered() { return read_value(HKEY_LOCAL_MACHINE, RuntimeKey, "ProductName").exists; }

void expect_runtime_installed() {
    // The redistributable runs beside the installer and may still be at work.
    EXPECT_TRUE(eventually(runtime_registered, 60000));
}

std::vector<std::string> mixer_starts(const Places& places) {
    Bytes bytes = read_file(places.install + "\\qzmixer-commands.log");
    std::vector<std::string> lines;
    std::string text(bytes.begin(), bytes.end());
    // The log's bytes are taken as text unchanged and split only at CRLF. A last line without CRLF
    // is kept, a trailing CRLF adds no empty line, and an empty or missing log gives no lines.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        // When end is the text's size, skipping two moves at past it and ends the loop.
        at = end + 2;
    }
    return lines;
}

}  // namespace e2e
