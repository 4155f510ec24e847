// The program's private folder, made new in the system's temporary folder, and the folders
// that the program holds while it writes into them, through links as Wine shows them.
#include "system_operations.h"
#include "test_handles.h"
#include "linux_side.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

using namespace qztest;

namespace {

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
    // Names made beforehand at the places someone might expect: taken they must not be.
    for (const std::string& planted : {PrivateFolderPrefix + std::string(32, '0'), PrivateFolderPrefix + "planted"}) {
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
    remove_tree(parent + PrivateFolderPrefix + std::string(32, '0'));
    remove_tree(parent + PrivateFolderPrefix + "planted");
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

}  // namespace
