// The uninstall entry, the shortcuts and the desktop copies, with an installation folder
// whose path holds blanks and Chinese, read back from Wine's registry, file system and
// shell links.
#include "copy_folder.h"
#include "install_directory.h"
#include "registrations_fixture.h"
#include "uninstall_entry_and_shortcuts.h"
#include "uninstall_entry_testing.h"
#include "system_operations.h"
#include "shell_link_reader.h"
#include "test_handles.h"
#include "linux_side.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>

using namespace qztest;

namespace {

const std::string UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\qZ-Audio-driver";

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA((folder + "\\*").c_str(), &data));
    if (!find) return names;
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find.get(), &data));
    std::sort(names.begin(), names.end());
    return names;
}

// The payload files the step points to or copies, as the unpacking leaves them.
struct PayloadFile {
    const char* name;
    const char* content;
};
const PayloadFile Payload[] = {
    {"qzmixer.exe", "mixer"},
    {"uninst.exe", "uninstaller"},
    {"qzsetup.exe", "setup tool"},
    {"效果下载.url", "[InternetShortcut]\r\nURL=http://example.invalid/\r\n"},
    {"基础效果\\7.1效果.qz", "seven one"},
    {"基础效果\\5.1效果.qz", "five one"},
    {"基础效果\\presetfx.exe", "preset writer"},
    {"基础效果\\说明.txt", "read me"},
};

// Each test gets its own installation folder, a fresh desktop (pointed at a folder of its own,
// so that it starts empty) and a start menu without the family's folder.
class UninstallEntryAndShortcuts : public ::testing::Test {
protected:
    ScratchFolder root_{"qZ 声卡 安装"};
    std::string install_ = root_.file("qZ 测试 Project");
    std::string desktop_ = root_.file("桌面");
    std::string programs_;
    std::string start_menu_folder_;
    ScratchKey entry_{HKEY_LOCAL_MACHINE, UninstallKey};

    void SetUp() override {
        CoInitialize(nullptr);
        ASSERT_TRUE(CreateDirectoryA(install_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(desktop_.c_str(), nullptr));
        ASSERT_TRUE(write_text(HKEY_CURRENT_USER, UserShellFolders, "Desktop", desktop_));
        ASSERT_EQ(qz::special_folder_path(qz::SpecialFolder::Desktop), desktop_ + "\\")
            << "the desktop must be the test's own";
        programs_ = qz::special_folder_path(qz::SpecialFolder::Programs);
        ASSERT_FALSE(programs_.empty());
        start_menu_folder_ = programs_ + "qZ-Audio-driver";
        remove_tree(start_menu_folder_);
        qz::InstallDirectory = install_;
    }
    void TearDown() override {
        remove_tree(start_menu_folder_);
        delete_value(HKEY_CURRENT_USER, UserShellFolders, "Desktop");
        qz::InstallDirectory.clear();
        CoUninitialize();
    }

    void unpack_payload(const std::string& version) {
        CreateDirectoryA((install_ + "\\基础效果").c_str(), nullptr);
        for (const PayloadFile& file : Payload) write_file(install_ + "\\" + file.name, file.content + version);
    }

    ShellLink mixer_link() const { return {install_ + "\\qzmixer.exe", "qZ", "", "", SW_SHOW}; }
    ShellLink uninstaller_link() const { return {install_ + "\\uninst.exe", "qZ", "", "", SW_SHOW}; }

    bool run_step() {
        return qz::write_uninstall_entry_and_shortcuts(install_ + "\\uninst.exe", install_ + "\\qzsetup.exe");
    }

    // The entry's values in the order the step writes them, as run_step's paths give them.
    std::vector<std::pair<std::string, std::string>> entry_values() const {
        return {
            {"DisplayName", "qZ-Audio-driver 5.10.0.3552"},
            {"UninstallString", "\"" + install_ + "\\uninst.exe\""},
            {"DisplayIcon", install_ + "\\qzsetup.exe"},
            {"DisplayVersion", "q5.10.0.3552"},
            {"Publisher", "qZ Project"},
        };
    }
};

TEST_F(UninstallEntryAndShortcuts, WritesTheEntryShortcutsAndDesktopCopies) {
    unpack_payload("");
    EXPECT_TRUE(run_step());

    std::vector<std::string> names;
    for (const auto& [name, text] : entry_values()) {
        names.insert(std::upper_bound(names.begin(), names.end(), name), name);
        EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, UninstallKey, name), (StoredValue{true, REG_SZ, text_with_zero(text)}))
            << name;
    }
    std::vector<std::string> stored = value_names(HKEY_LOCAL_MACHINE, UninstallKey);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, names);
    if (running_on_64bit_windows()) {
        // Windows lists a 32-bit program's entry in the 32-bit view only.
        EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, UninstallKey, KEY_WOW64_32KEY));
        EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, UninstallKey, KEY_WOW64_64KEY));
    }

    EXPECT_EQ(read_shell_link(desktop_ + "\\qzmixer.lnk"), mixer_link());
    EXPECT_EQ(read_shell_link(start_menu_folder_ + "\\qzmixer.lnk"), mixer_link());
    EXPECT_EQ(read_shell_link(start_menu_folder_ + "\\Uninstall.lnk"), uninstaller_link());
    EXPECT_EQ(folder_entries(start_menu_folder_), (std::vector<std::string>{"Uninstall.lnk", "qzmixer.lnk"}));

    EXPECT_EQ(folder_entries(desktop_),
              (std::vector<std::string>{"qzmixer.lnk", "基础效果", "效果下载.url"}));
    EXPECT_EQ(folder_entries(desktop_ + "\\基础效果"), folder_entries(install_ + "\\基础效果"));
    EXPECT_EQ(folder_entries(desktop_ + "\\基础效果").size(), 4u);
    for (const PayloadFile& file : Payload) {
        std::string name = file.name;
        if (name.rfind("基础效果", 0) == 0 || name == "效果下载.url") {
            EXPECT_EQ(read_file(desktop_ + "\\" + name), bytes_of(file.content)) << name;
        }
    }
}

TEST_F(UninstallEntryAndShortcuts, ASecondRunReplacesWhatItWroteAndKeepsTheUsersFiles) {
    unpack_payload(" first");
    ASSERT_TRUE(run_step());
    // Between the runs: the user adds a file to the desktop copy, something spoils the links
    // and an entry value, and the next installation brings newer payload files.
    write_file(desktop_ + "\\基础效果\\我的效果.qz", "the user's own");
    write_file(desktop_ + "\\qzmixer.lnk", "not a link");
    write_file(start_menu_folder_ + "\\Uninstall.lnk", "not a link");
    ASSERT_TRUE(qz::write_registry_value(qz::RootLocalMachine, UninstallKey + "\\DisplayVersion", std::int32_t{7}));
    unpack_payload(" second");
    EXPECT_TRUE(run_step());

    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayVersion"),
              (StoredValue{true, REG_SZ, text_with_zero("q5.10.0.3552")}));
    EXPECT_EQ(value_names(HKEY_LOCAL_MACHINE, UninstallKey).size(), 5u);
    EXPECT_EQ(read_shell_link(desktop_ + "\\qzmixer.lnk"), mixer_link());
    EXPECT_EQ(read_shell_link(start_menu_folder_ + "\\Uninstall.lnk"), uninstaller_link());
    EXPECT_EQ(folder_entries(start_menu_folder_), (std::vector<std::string>{"Uninstall.lnk", "qzmixer.lnk"}));
    EXPECT_EQ(read_file(desktop_ + "\\基础效果\\我的效果.qz"), bytes_of("the user's own"));
    EXPECT_EQ(folder_entries(desktop_ + "\\基础效果").size(), 5u);
    for (const PayloadFile& file : Payload) {
        std::string name = file.name;
        if (name.rfind("基础效果", 0) == 0 || name == "效果下载.url") {
            EXPECT_EQ(read_file(desktop_ + "\\" + name), bytes_of(std::string(file.content) + " second")) << name;
        }
    }
    EXPECT_EQ(folder_entries(desktop_), (std::vector<std::string>{"qzmixer.lnk", "基础效果", "效果下载.url"}));
}

TEST_F(UninstallEntryAndShortcuts, WithoutAPayloadTheEntryAndStartMenuFolderStillComeButNoCopies) {
    // Nothing unpacked; the caller hands empty paths (written as empty values).
    EXPECT_TRUE(qz::write_uninstall_entry_and_shortcuts("", ""));
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString"), (StoredValue{true, REG_SZ, {0}}));
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayIcon"), (StoredValue{true, REG_SZ, {0}}));
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, UninstallKey, "Publisher").data, text_with_zero("qZ Project"));
    EXPECT_TRUE(folder_exists(start_menu_folder_));
    // The shortcuts take their targets from the installation folder, not from the arguments.
    EXPECT_EQ(read_shell_link(start_menu_folder_ + "\\Uninstall.lnk"), uninstaller_link());
    EXPECT_EQ(read_shell_link(desktop_ + "\\qzmixer.lnk"), mixer_link());
    EXPECT_FALSE(folder_exists(desktop_ + "\\基础效果"));
    EXPECT_FALSE(file_exists(desktop_ + "\\效果下载.url"));
}

// Without an entry Windows would list no way to remove what the step points at: when its
// values are refused, nothing after them is written.
TEST_F(UninstallEntryAndShortcuts, ARefusedEntryValueEndsTheStepBeforeAnythingElse) {
    unpack_payload("");
    ASSERT_TRUE(make_write_refusing_key(HKEY_LOCAL_MACHINE, UninstallKey));
    EXPECT_FALSE(run_step());
    EXPECT_EQ(value_names(HKEY_LOCAL_MACHINE, UninstallKey), std::vector<std::string>());
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, UninstallKey)) << "no empty entry is left";
    EXPECT_EQ(folder_entries(desktop_), std::vector<std::string>()) << "no shortcut, no desktop copies";
    EXPECT_FALSE(folder_exists(start_menu_folder_));
}

// What an earlier installation left in the entry before this one runs.
enum class Earlier { Nothing, Values, Subkey };

struct RefusedValueCase {
    const char* name;
    const char* refused;  // the one value of the entry that is refused
    Earlier earlier;
};

// The earlier installation's values, at names the step writes and at one it never writes.
const std::pair<const char*, const char*> EarlierValues[] = {
    {"UninstallString", "C:\\old\\uninst.exe"},
    {"Publisher", "old publisher"},
    {"InstallLocation", "C:\\old"},
};

void PrintTo(const RefusedValueCase& c, std::ostream* out) { *out << c.name; }

class RefusedEntryValue : public UninstallEntryAndShortcuts,
                          public ::testing::WithParamInterface<RefusedValueCase> {};

// One value of the entry is refused while the others would be taken: the step stops there,
// deletes the values it wrote before it (a DisplayName without its UninstallString would list
// an installation that cannot be removed), and the key when nothing else is in it. What it did
// not write stays. Nothing after the entry is written.
TEST_P(RefusedEntryValue, TakesBackWhatTheStepWroteAndEndsIt) {
    const RefusedValueCase& c = GetParam();
    unpack_payload("");
    if (c.earlier == Earlier::Values) {
        for (const auto& [name, text] : EarlierValues) ASSERT_TRUE(write_text(HKEY_LOCAL_MACHINE, UninstallKey, name, text));
    }
    if (c.earlier == Earlier::Subkey) ASSERT_TRUE(create_key(HKEY_LOCAL_MACHINE, UninstallKey + "\\earlier"));

    std::vector<std::string> asked;
    std::vector<std::string> stored_at_refusal;
    const qz::testing::RegistryValueWriter writer = [&](int root, const qz::Text& path, const qz::RegistryValue& value) {
        const std::string name = qz::split_registry_value_path(path).value_name;
        asked.push_back(name);
        if (name != c.refused) return qz::write_registry_value(root, path, value);
        stored_at_refusal = value_names(HKEY_LOCAL_MACHINE, UninstallKey);
        return false;
    };
    EXPECT_FALSE(qz::testing::write_uninstall_entry_and_shortcuts_with(writer, install_ + "\\uninst.exe",
                                                                        install_ + "\\qzsetup.exe"));

    std::vector<std::string> order;  // the entry's names up to the refused one
    for (const auto& [name, text] : entry_values()) {
        order.push_back(name);
        if (name == c.refused) break;
    }
    ASSERT_EQ(order.back(), c.refused);
    const std::vector<std::string> written_before(order.begin(), order.end() - 1);
    EXPECT_EQ(asked, order) << "no value is written after the refused one";
    for (const std::string& name : written_before) {
        EXPECT_NE(std::find(stored_at_refusal.begin(), stored_at_refusal.end(), name), stored_at_refusal.end())
            << name << " was in the registry when the refusal came";
    }

    std::map<std::string, StoredValue> expected;
    if (c.earlier == Earlier::Values) {
        for (const auto& [name, text] : EarlierValues) {
            if (std::find(written_before.begin(), written_before.end(), name) == written_before.end()) {
                expected[name] = StoredValue{true, REG_SZ, text_with_zero(text)};
            }
        }
    }
    std::map<std::string, StoredValue> stored;
    for (const std::string& name : value_names(HKEY_LOCAL_MACHINE, UninstallKey)) {
        stored[name] = read_value(HKEY_LOCAL_MACHINE, UninstallKey, name);
    }
    EXPECT_TRUE(same_values(stored, expected));
    EXPECT_EQ(key_exists(HKEY_LOCAL_MACHINE, UninstallKey), c.earlier != Earlier::Nothing)
        << "the key goes only when nothing else is in it";
    if (c.earlier == Earlier::Subkey) EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, UninstallKey + "\\earlier"));

    EXPECT_EQ(folder_entries(desktop_), std::vector<std::string>()) << "no shortcut, no desktop copies";
    EXPECT_FALSE(folder_exists(start_menu_folder_));
}

INSTANTIATE_TEST_SUITE_P(
    Entry, RefusedEntryValue,
    ::testing::Values(RefusedValueCase{"first", "DisplayName", Earlier::Nothing},
                      RefusedValueCase{"uninstall_string", "UninstallString", Earlier::Nothing},
                      RefusedValueCase{"last", "Publisher", Earlier::Nothing},
                      RefusedValueCase{"first_over_an_earlier_entry", "DisplayName", Earlier::Values},
                      RefusedValueCase{"uninstall_string_over_an_earlier_entry", "UninstallString", Earlier::Values},
                      RefusedValueCase{"last_over_an_earlier_entry", "Publisher", Earlier::Values},
                      RefusedValueCase{"last_beside_a_subkey", "Publisher", Earlier::Subkey}),
    [](const ::testing::TestParamInfo<RefusedValueCase>& info) { return std::string(info.param.name); });

// The desktop is the user's, and may be a link to another folder by the user's own choice:
// the step writes into the folder it leads to. The step's own folders there (the start-menu
// folder, the desktop copy of the basic effects) are never written through a link standing at
// their name: under Wine the link cannot be removed, so those items are left out, and the
// folders the links lead to keep what they held.
TEST_F(UninstallEntryAndShortcuts, FollowsADesktopLinkButNeverWritesThroughALinkAtItsOwnFolders) {
    unpack_payload("");
    const std::string real_desktop = root_.file("真的 桌面");
    const std::string elsewhere = root_.file("elsewhere");
    ASSERT_TRUE(CreateDirectoryA(real_desktop.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
    write_file(elsewhere + "\\protected.txt", "protected");
    ASSERT_TRUE(RemoveDirectoryA(desktop_.c_str()));
    UnixSymlink desktop_link(real_desktop, desktop_);
    UnixSymlink copy_link(elsewhere, real_desktop + "\\基础效果");
    UnixSymlink menu_link(elsewhere, start_menu_folder_);
    ASSERT_TRUE(desktop_link.made() && copy_link.made() && menu_link.made());

    EXPECT_TRUE(run_step());
    EXPECT_EQ(folder_entries(elsewhere), std::vector<std::string>{"protected.txt"});
    EXPECT_EQ(read_file(elsewhere + "\\protected.txt"), bytes_of("protected"));
    // The rest still happens, in the folder the desktop leads to.
    EXPECT_EQ(read_shell_link(real_desktop + "\\qzmixer.lnk"), mixer_link());
    EXPECT_EQ(read_file(real_desktop + "\\效果下载.url"), bytes_of(Payload[3].content));
    EXPECT_EQ(folder_entries(real_desktop), (std::vector<std::string>{"qzmixer.lnk", "基础效果", "效果下载.url"}));
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, UninstallKey, "Publisher").data, text_with_zero("qZ Project"));
}

// The copy needs no COM on the calling thread (the scripting runtime's file-system object is
// no longer used).
TEST(CopyFolder, CopiesNestedContentsAndLeavesAMissingSourceAlone) {
    ScratchFolder root("copy 文件夹");
    const std::string source = root.file("基础效果");
    ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((source + "\\子 目录").c_str(), nullptr));
    write_file(source + "\\5.1效果.qz", "five one");
    write_file(source + "\\子 目录\\深.txt", "deep");

    qz::copy_folder(source, qz::HeldFolder::open(root.path()), "副本");
    EXPECT_EQ(read_file(root.file("副本\\5.1效果.qz")), bytes_of("five one"));
    EXPECT_EQ(read_file(root.file("副本\\子 目录\\深.txt")), bytes_of("deep"));
    EXPECT_EQ(folder_entries(root.file("副本")), folder_entries(source));

    qz::copy_folder(root.file("不存在"), qz::HeldFolder::open(root.path()), "无");
    EXPECT_FALSE(folder_exists(root.file("无")));
}

// A folder link at the destination's name, or at a subfolder's, leads to someone else's
// folder: nothing is written into it. Under Wine the link cannot be removed, so that folder's
// part of the copy is left out; the rest is copied.
TEST(CopyFolder, NeverWritesThroughAFolderLink) {
    ScratchFolder root("copy 链接");
    const std::string source = root.file("基础效果");
    ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((source + "\\子 目录").c_str(), nullptr));
    write_file(source + "\\5.1效果.qz", "five one");
    write_file(source + "\\子 目录\\深.txt", "deep");
    const std::string protected_folder = root.file("protected");
    ASSERT_TRUE(CreateDirectoryA(protected_folder.c_str(), nullptr));
    write_file(protected_folder + "\\5.1效果.qz", "protected");

    {
        UnixSymlink link(protected_folder, root.file("副本"));
        ASSERT_TRUE(link.made());
        qz::copy_folder(source, qz::HeldFolder::open(root.path()), "副本");
        EXPECT_EQ(folder_entries(protected_folder), std::vector<std::string>{"5.1效果.qz"});
        EXPECT_EQ(read_file(protected_folder + "\\5.1效果.qz"), bytes_of("protected"));
    }

    ASSERT_TRUE(CreateDirectoryA(root.file("部分").c_str(), nullptr));
    UnixSymlink sublink(protected_folder, root.file("部分\\子 目录"));
    ASSERT_TRUE(sublink.made());
    qz::copy_folder(source, qz::HeldFolder::open(root.path()), "部分");
    EXPECT_EQ(read_file(root.file("部分\\5.1效果.qz")), bytes_of("five one"));
    EXPECT_EQ(folder_entries(protected_folder), std::vector<std::string>{"5.1效果.qz"});
    EXPECT_EQ(read_file(protected_folder + "\\5.1效果.qz"), bytes_of("protected"));
}

}  // namespace
