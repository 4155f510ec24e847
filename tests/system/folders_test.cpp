// The program's private folder, made new in the system's temporary folder and removed again,
// the folders that the program holds while it writes into them (through links as Wine shows
// them), and the user's folders that it refuses when they lie in a folder of the machine's.
#include "held_folder.h"
#include "private_folder.h"
#include "system_operations.h"
#include "user_folder.h"
#include "test_handles.h"
#include "linux_side.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

using namespace qztest;

namespace {

const std::uint8_t Three[] = {1, 2, 3};

const std::string PrivateFolderPrefix = "qZ-Audio-driver-";

std::string system_temporary_folder() {
    char windows[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows, length) + "\\Temp\\";
}

bool same_path(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The names in `folder` that match `pattern`, "." and ".." left out.
std::set<std::string> entries(const std::string& folder, const std::string& pattern = "*") {
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA((folder + "\\" + pattern).c_str(), &data));
    if (!find) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(find.get(), &data));
    return names;
}

// The lines a record file holds, without their CR LF.
std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> lines;
    const std::string text = read_text_file(file);
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool private_name(const std::string& name) {
    if (name.size() != PrivateFolderPrefix.size() + 32 || name.rfind(PrivateFolderPrefix, 0) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(PrivateFolderPrefix.size()), name.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// What one process of the system layer (qz_system_child.exe) got from private_folder at its
// first and second call.
std::vector<std::string> private_folder_of_a_new_process(const ScratchFolder& scratch, const std::string& record) {
    EXPECT_EQ(run_and_wait(quoted_program("qz_system_child.exe") + " private-folder \"" + scratch.file(record) + "\""),
              0);
    return lines_of(scratch.file(record));
}

// Each process gets a folder of its own that did not exist before it asked: no name that the
// folder could have had before (one that someone could have predicted and made beforehand,
// such as the one the process before got) is ever taken over. Wine keeps no access list on
// the folder (SYSTEM and the administrators only, on Windows), so that is not looked at here.
TEST(PrivateFolder, ANewFolderOfEachProcessInTheSystemsTemporaryFolder) {
    ScratchFolder scratch("private-folder");
    const std::string parent = system_temporary_folder();
    ASSERT_TRUE(folder_exists(parent.substr(0, parent.size() - 1))) << parent;
    std::set<std::string> existing = entries(parent, PrivateFolderPrefix + "*");
    // Names made beforehand where a predictable scheme would put the folder (a zero or counting
    // identifier): taken they must not be. The folder of the process before is planted too, below.
    const std::vector<std::string> predictable = {PrivateFolderPrefix + std::string(32, '0'),
                                                  PrivateFolderPrefix + std::string(31, '0') + "1"};
    for (const std::string& planted : predictable) {
        CreateDirectoryA((parent + planted).c_str(), nullptr);
        write_file(parent + planted + "\\planted.txt", "someone else's");
        existing.insert(planted);
    }

    std::vector<std::string> made;
    for (const char* record : {"first.txt", "second.txt"}) {
        SCOPED_TRACE(record);
        std::vector<std::string> calls = private_folder_of_a_new_process(scratch, record);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], calls[1]) << "the same folder for the whole process";
        const std::string& folder = calls[0];
        ASSERT_GT(folder.size(), parent.size());
        EXPECT_TRUE(same_path(folder.substr(0, parent.size()), parent)) << folder;
        EXPECT_EQ(folder.back(), '\\') << folder;
        const std::string name = folder.substr(parent.size(), folder.size() - parent.size() - 1);
        EXPECT_TRUE(private_name(name)) << name;
        EXPECT_EQ(existing.count(name), 0u) << name << " existed before the process asked";
        EXPECT_TRUE(folder_exists(folder.substr(0, folder.size() - 1))) << folder;
        EXPECT_EQ(entries(folder.substr(0, folder.size() - 1)), std::set<std::string>()) << folder;
        // The next process finds this one's folder in place, with a file someone put there.
        write_file(folder + "planted.txt", "someone else's");
        existing.insert(name);
        made.push_back(folder);
    }
    EXPECT_NE(made[0], made[1]);
    for (const std::string& folder : made) remove_tree(folder.substr(0, folder.size() - 1));
    for (const std::string& planted : predictable) remove_tree(parent + planted);
}

DWORD WINAPI ask_private_folder(void* answer) {
    *static_cast<std::string*>(answer) = qz::private_folder();
    return 0;
}

TEST(PrivateFolder, TheSameForEveryThreadOfTheProcess) {
    const std::string here = qz::private_folder();
    ASSERT_FALSE(here.empty());
    std::string there;
    qz::UniqueHandle thread(CreateThread(nullptr, 0, ask_private_folder, &there, 0, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(thread.get(), LongWait), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(there, here);
    EXPECT_EQ(qz::private_folder(), here);
}

// A folder held by HeldFolder cannot be renamed away while it is held: the hold shares no
// delete access, which a rename needs. (Windows also refuses to rename a folder above a held
// one; Wine renames those, so that part is not looked at here.)
bool can_be_renamed(const std::string& folder) {
    const std::string moved = folder + " moved";
    if (!MoveFileA(folder.c_str(), moved.c_str())) return false;
    MoveFileA(moved.c_str(), folder.c_str());
    return true;
}

TEST(HeldFolder, OpenHoldsTheFolderAndGivesThePathItsHandleResolvesTo) {
    ScratchFolder root("held-open");
    const std::string real = root.file("真的 folder");
    ASSERT_TRUE(CreateDirectoryA(real.c_str(), nullptr));
    write_file(root.file("a file"), "a file");
    UnixSymlink link(real, root.file("link 链接"));
    ASSERT_TRUE(link.made());
    struct Case {
        const char* what;
        std::string given;
        std::string resolved;  // empty: no folder
    } cases[] = {
        {"a folder", real, real + "\\"},
        {"a folder with a backslash", real + "\\", real + "\\"},
        {"a folder link", root.file("link 链接"), real + "\\"},
        {"a missing folder", root.file("missing"), ""},
        {"a file", root.file("a file"), ""},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qz::HeldFolder held = qz::HeldFolder::open(c.given);
        EXPECT_EQ(static_cast<bool>(held), !c.resolved.empty());
        EXPECT_TRUE(same_path(held.path(), c.resolved)) << held.path();
        if (held) {
            EXPECT_FALSE(can_be_renamed(real)) << "renamed while held";
        }
    }
    EXPECT_TRUE(can_be_renamed(real)) << "let go at the end of the hold";
}

TEST(HeldFolder, MakeOwnMakesOrKeepsARealFolderAndNeverGoesThroughALink) {
    ScratchFolder root("held-own");
    // Someone else's folder, which a link at the name would lead to.
    const std::string protected_folder = root.file("protected");
    ASSERT_TRUE(CreateDirectoryA(protected_folder.c_str(), nullptr));
    write_file(protected_folder + "\\kept.txt", "protected");
    UnixSymlink link(protected_folder, root.file("link 链接"));
    ASSERT_TRUE(link.made());
    const std::string existing = root.file("existing 已有");
    ASSERT_TRUE(CreateDirectoryA(existing.c_str(), nullptr));
    write_file(existing + "\\user's.txt", "the user's");
    write_file(root.file("a file"), "a file");

    struct Case {
        const char* what;
        std::string name;
        bool folder;                      // a held folder at the name
        std::set<std::string> contents;  // what the name then holds
    } cases[] = {
        {"missing: made", root.file("new 新建"), true, {}},
        {"an existing folder: kept with its files", existing, true, {"user's.txt"}},
        // Under Wine the link cannot be removed (RemoveDirectory fails on it): no folder.
        {"a folder link", root.file("link 链接"), false, {"kept.txt"}},
        {"a file", root.file("a file"), false, {}},
        {"a folder whose parent is missing", root.file("missing\\child"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qz::HeldFolder own = qz::HeldFolder::make_own(c.name);
        EXPECT_EQ(static_cast<bool>(own), c.folder);
        if (c.folder) {
            EXPECT_TRUE(same_path(own.path(), c.name + "\\")) << own.path();
            EXPECT_EQ(entries(c.name), c.contents);
            EXPECT_FALSE(can_be_renamed(c.name)) << "renamed while held";
        } else {
            EXPECT_EQ(own.path(), "");
        }
    }
    EXPECT_EQ(entries(protected_folder), std::set<std::string>{"kept.txt"});
    EXPECT_EQ(read_text_file(protected_folder + "\\kept.txt"), "protected");
    EXPECT_EQ(GetFileAttributesA(root.file("link 链接").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
              static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT))
        << "the link is still a link";
    EXPECT_EQ(read_text_file(root.file("a file")), "a file");
    EXPECT_FALSE(folder_exists(root.file("missing")));
}

// At the end of an installation its private folder goes with everything in it, and the next
// installation of the same process gets a new one. A file still held then (a program still
// running from the folder holds its file so) cannot go at once: it and the folder are listed
// for deletion at the next restart, the file first. After the close nothing is made or written
// any more.
TEST(PrivateFolder, GoesAtTheEndAndWhatIsStillHeldAtTheNextRestart) {
    ScratchFolder scratch("private-folder-ends");
    ASSERT_EQ(run_and_wait(quoted_program("qz_system_child.exe") + " private-folder-ends \"" +
                           scratch.file("record.txt") + "\""),
              0);
    const std::vector<std::string> lines = lines_of(scratch.file("record.txt"));
    ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
    const std::string first = lines[0], second = lines[2];
    ASSERT_GT(first.size(), 1u);
    ASSERT_GT(second.size(), 1u);
    EXPECT_EQ(lines[1], "left") << "the held file could not go at once";
    EXPECT_NE(second, first) << "a new folder after the removal";
    EXPECT_EQ(lines[3], "removed");
    EXPECT_EQ(lines[4], "") << "no folder after the close";
    EXPECT_EQ(lines[5], "refused") << "nothing written after the close";
    EXPECT_FALSE(folder_exists(second.substr(0, second.size() - 1))) << second;
    EXPECT_EQ(entries(first.substr(0, first.size() - 1)), std::set<std::string>{"held.txt"}) << first;

    const std::vector<std::string> pending = pending_deletions();
    const auto at = [&](const std::string& path) {
        return std::find_if(pending.begin(), pending.end(), [&](const std::string& entry) { return same_path(entry, path); });
    };
    const auto held_file = at("\\??\\" + first + "held.txt");
    const auto folder = at("\\??\\" + first.substr(0, first.size() - 1));
    EXPECT_NE(held_file, pending.end()) << ::testing::PrintToString(pending);
    EXPECT_NE(folder, pending.end()) << ::testing::PrintToString(pending);
    EXPECT_LT(held_file, folder) << "the folder before the file in it";
    EXPECT_EQ(at("\\??\\" + first + "written.txt"), pending.end()) << "a file that went at once";
    remove_tree(first.substr(0, first.size() - 1));
}

// The folder a HeldFolder holds stays the one written into, whatever is done to the path that
// led to it: here the folder above it is renamed and a new folder made at the old path (Wine
// allows the rename; Windows refuses it while the folder is held). Every entry is made
// relative to the held folder's handle, so it all lands in the folder that was held.
TEST(HeldFolder, WritesIntoTheHeldFolderWhateverBecomesOfItsPath) {
    ScratchFolder root("held-relative");
    const qz::ComApartment com;  // for the shell link
    const std::string above = root.file("above"), held_path = above + "\\held 文件夹";
    ASSERT_TRUE(CreateDirectoryA(above.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(held_path.c_str(), nullptr));
    write_file(root.file("source.txt"), "copied");
    const qz::HeldFolder held = qz::HeldFolder::open(held_path);
    ASSERT_TRUE(held);
    ASSERT_TRUE(MoveFileA(above.c_str(), root.file("moved").c_str())) << "Wine renames a folder above a held one";
    ASSERT_TRUE(CreateDirectoryA(above.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(held_path.c_str(), nullptr));

    EXPECT_TRUE(held.write_file("written.bin", {qz::ByteBlock(Three)}));
    EXPECT_TRUE(held.copy_file("copy.txt", root.file("source.txt")));
    EXPECT_TRUE(qz::create_shortcut(held, "混音台", built_program("qz_test_child.exe"), qz::Text("qZ")));
    const qz::HeldFolder sub = held.make_own_folder("子");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub.write_file("deep.bin", {qz::ByteBlock(Three)}));

    const std::string moved = root.file("moved\\held 文件夹");
    EXPECT_EQ(entries(moved), (std::set<std::string>{"copy.txt", "written.bin", "子", "混音台.lnk"}));
    EXPECT_EQ(read_file(moved + "\\written.bin"), (Bytes{1, 2, 3}));
    EXPECT_EQ(read_file(moved + "\\copy.txt"), bytes_of("copied"));
    EXPECT_EQ(read_file(moved + "\\子\\deep.bin"), (Bytes{1, 2, 3}));
    EXPECT_EQ(entries(held_path), std::set<std::string>{}) << "written by the path";
}

// A copy never has its source as its destination, however the destination is named: it would
// delete the source before reading it. The copy is refused and both stay as they were; a
// different file at the name is replaced.
TEST(HeldFolder, ACopyOntoItsOwnSourceIsRefused) {
    ScratchFolder root("held-copy-self");
    const std::string folder = root.file("基础效果");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string source = folder + "\\5.1效果.qz";
    write_file(source, "settings");
    ASSERT_TRUE(CreateHardLinkA(root.file("hard link.qz").c_str(), source.c_str(), nullptr));
    UnixSymlink link(folder, root.file("link 链接"));
    ASSERT_TRUE(link.made());
    write_file(root.file("other.qz"), "other");

    struct Case {
        const char* what;
        std::string folder, name;
    } cases[] = {
        {"the source's own folder and name", folder, "5.1效果.qz"},
        {"another letter case", folder, "5.1效果.QZ"},
        {"the folder through a link", root.file("link 链接"), "5.1效果.qz"},
        {"a hard link of the source at the name", root.path(), "hard link.qz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qz::HeldFolder held = qz::HeldFolder::open(c.folder);
        ASSERT_TRUE(held);
        EXPECT_FALSE(held.copy_file(c.name, source));
        EXPECT_EQ(read_file(source), bytes_of("settings"));
    }
    EXPECT_EQ(read_file(root.file("hard link.qz")), bytes_of("settings"));
    EXPECT_TRUE(qz::HeldFolder::open(root.path()).copy_file("other.qz", source)) << "the check can pass";
    EXPECT_EQ(read_file(root.file("other.qz")), bytes_of("settings"));
    EXPECT_EQ(read_file(source), bytes_of("settings"));
}

TEST(HeldFolder, LiesInTheSameFolderOrOneAboveItHoweverNamed) {
    ScratchFolder root("held-lies-in");
    const std::string outer = root.file("outer"), inner = outer + "\\inner", deep = inner + "\\深";
    const std::string sibling = root.file("outer sibling");
    for (const std::string& path : {outer, inner, deep, sibling}) ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    UnixSymlink link(outer, root.file("link to outer"));
    ASSERT_TRUE(link.made());
    struct Case {
        const char* what;
        std::string folder, container;
        bool lies_in;
    } cases[] = {
        {"itself", outer, outer, true},
        {"a folder in it", inner, outer, true},
        {"a folder two levels down", deep, outer, true},
        {"reached through a link", root.file("link to outer\\inner"), outer, true},
        {"named through a link", inner, root.file("link to outer"), true},
        {"the folder above", outer, inner, false},
        {"a sibling with the same start of name", sibling, outer, false},
        {"a folder that is not there", inner, root.file("missing"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qz::HeldFolder folder = qz::HeldFolder::open(c.folder);
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder.lies_in(c.container), c.lies_in);
    }
}

// The user's settings may name any folder as the desktop, the start menu or the temporary
// folder. A folder of the machine's, or one inside it, is refused, also when the setting names
// it through a link; the installation folder counts as the machine's. (Windows also refuses a
// folder that the user's own, unelevated token may not add files to; Wine keeps no access
// lists on files, so every folder reads as the user's own there and that part is not seen.)
TEST(UserFolder, IsRefusedWhenItLiesInAFolderOfTheMachine) {
    ScratchFolder root("user-folder");
    const std::string installation = root.file("qZ Project");
    ASSERT_TRUE(CreateDirectoryA(installation.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((installation + "\\基础效果").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(root.file("desktop").c_str(), nullptr));
    UnixSymlink link("C:\\windows", root.file("link to windows"));
    ASSERT_TRUE(link.made());
    char program_files[MAX_PATH] = {}, common_data[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, program_files, CSIDL_PROGRAM_FILES, FALSE));
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, common_data, CSIDL_COMMON_APPDATA, FALSE));
    struct Case {
        const char* what;
        std::string path;
        bool taken;
    } cases[] = {
        {"the Windows folder", "C:\\windows", false},
        {"the system folder", "C:\\windows\\system32", false},
        {"the system's temporary folder", "C:\\windows\\Temp\\", false},
        {"the program-files folder", program_files, false},
        {"the 64-bit program-files folder (or the only one)", "C:\\Program Files", false},
        {"the all-users data folder", common_data, false},
        {"the installation folder", installation, false},
        {"a folder in the installation folder", installation + "\\基础效果", false},
        {"the Windows folder through a link", root.file("link to windows"), false},
        {"a folder of the user's", root.file("desktop"), true},
        {"the folder the scratch folders lie in", root.path(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qz::HeldFolder folder = qz::open_user_folder(c.path, installation);
        EXPECT_EQ(static_cast<bool>(folder), c.taken) << c.path;
        EXPECT_TRUE(qz::HeldFolder::open(c.path)) << "the folder itself is there: " << c.path;
    }
}

}  // namespace
