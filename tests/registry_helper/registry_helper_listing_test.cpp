// Listings, the window messages they let through, and deletion of whole key trees.
#include "registry_helper.h"
#include "test_handles.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qztest;

namespace {

// Listings and deletions take the full form with the HKEY_CURRENT_USER root name, while the raw
// checks use the root handle with Base.
const std::string Base = "Software\\qZTest\\registry-helper-listing";
const std::string FullBase = "HKEY_CURRENT_USER\\" + Base;

// Writing a value creates the whole chain of keys, so each call leaves a last key that holds one
// value named v and no subkeys.
void make_key(const std::string& path) {
    ASSERT_TRUE(write_text(HKEY_CURRENT_USER, path, "v", "x")) << path;
}

TEST(RegistryHelperListing, SubkeysInRegistryOrder) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    for (const char* name : {"b", "名乗", "a", "c"}) make_key(Base + "\\" + name);
    make_key(Base + "\\a\\deeper");
    qz::RegistryHelper registry;
    // The output starts with a stale entry to show that the listing replaces it. Only the four
    // direct subkeys count, not a\deeper.
    std::vector<qz::Text> names = {"left over"};
    EXPECT_EQ(registry.reg_list_subkeys(FullBase, names), 4);
    EXPECT_EQ(names, subkey_names(HKEY_CURRENT_USER, Base));
    EXPECT_EQ(registry.reg_list_subkeys(FullBase + "\\c", names), 0);
    EXPECT_TRUE(names.empty());
    names = {"left over"};
    // A missing key gives -1 and still leaves the output empty; the short root name HKCU below
    // does the same.
    EXPECT_EQ(registry.reg_list_subkeys(FullBase + "\\missing", names), -1);
    EXPECT_TRUE(names.empty());
    names = {"left over"};
    EXPECT_EQ(registry.reg_list_subkeys("HKCU\\" + Base, names), -1);
    EXPECT_TRUE(names.empty());
}

TEST(RegistryHelperListing, ValuesWithTheirDataAndTypesSideBySide) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    std::vector<std::uint8_t> big(300, 0xAB);
    ASSERT_TRUE(registry.reg_set_string(FullBase, "", "default"));
    ASSERT_TRUE(registry.reg_set_dword(FullBase, "dword", 0x01020304));
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "big", big));
    ASSERT_TRUE(registry.reg_set_multi_string(FullBase, "名乗", "a\r\nb"));
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "empty", {}));
    std::vector<qz::Text> names = {"old"};
    // The three outputs start with different wrong sizes. Afterwards each has five entries,
    // matched by index to the names in registry order.
    std::vector<qz::RegistryData> data = {{1}};
    std::vector<int> types = {5, 6};
    ASSERT_EQ(registry.reg_list_values(FullBase, names, data, types), 5);
    ASSERT_EQ(names, value_names(HKEY_CURRENT_USER, Base));
    ASSERT_EQ(data.size(), 5u);
    ASSERT_EQ(types.size(), 5u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        StoredValue stored = read_value(HKEY_CURRENT_USER, Base, names[i]);
        // The 300-byte value comes back whole, and the empty binary value comes back as no bytes.
        EXPECT_EQ(data[i], stored.data) << names[i];
        EXPECT_EQ(static_cast<DWORD>(types[i]), stored.type) << names[i];
    }
    EXPECT_EQ(registry.reg_list_values(FullBase + "\\missing", names, data, types), -1);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(types.empty());
}

// A key below Base, made from the open parent: Wine's narrow functions take a whole path of at
// most MAX_PATH characters, which a path ending in a long name would pass.
void make_key_below_base(const std::string& name) {
    qz::RegKey parent;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, Base.c_str(), parent.put()), ERROR_SUCCESS);
    qz::RegKey key;
    // The size is printed on failure, since the names differ mainly in length.
    EXPECT_EQ(RegCreateKeyA(parent.get(), name.c_str(), key.put()), ERROR_SUCCESS) << name.size() << " bytes";
}

// A name of `length` bytes: a letter, then `fill` up to the length.
std::string name_of(char first, std::size_t length, char fill = 'x') { return first + std::string(length - 1, fill); }

// "一" is D2 BB in GBK: a name of n such characters has 2n bytes.
std::string chinese_name(std::size_t characters, const std::string& tail = "") {
    // For example, chinese_name(127, "g") gives 127 two-byte characters and one letter, 255 bytes
    // in all.
    std::string name;
    for (std::size_t i = 0; i < characters; ++i) name += "一";
    return name + tail;
}

// The names that fit the listings' 256-byte buffer (255 and the zero), in registry order up to
// the first that does not: that one ends the listing.
std::vector<std::string> listed_part(const std::vector<std::string>& all) {
    std::vector<std::string> part;
    for (const std::string& name : all) {
        // The first name over 255 bytes stops the copy rather than being skipped, matching what
        // the helper's listing is expected to do.
        if (name.size() > 255) break;
        part.push_back(name);
    }
    return part;
}

TEST(RegistryHelperListing, SubkeyNamesUpTo255BytesAreListedALongerOneEndsTheListing) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    // The lengths sit on either side of 64 and at 128, 254 and 255, so any buffer edge below the
    // 256-byte one would show up as a missing or cut name.
    const std::vector<std::string> fitting = {
        name_of('a', 63), name_of('b', 64), name_of('c', 65), name_of('d', 128), name_of('e', 254),
        name_of('f', 255), chinese_name(127, "g"),  // 255 bytes
    };
    for (const std::string& name : fitting) make_key_below_base(name);
    qz::RegistryHelper registry;
    std::vector<qz::Text> names;
    EXPECT_EQ(registry.reg_list_subkeys(FullBase, names), static_cast<int>(fitting.size()));
    EXPECT_EQ(names, subkey_names(HKEY_CURRENT_USER, Base));

    // 256 bytes in 128 characters: a legal key name that does not fit. "龥" comes after it in
    // the registry's order and is not listed either.
    make_key_below_base(chinese_name(128));
    make_key_below_base("龥");
    std::vector<std::string> all = subkey_names(HKEY_CURRENT_USER, Base);
    std::vector<std::string> expected = listed_part(all);
    // At least two names must be left out: the long one and one after it. Otherwise a listing that
    // skipped the long name could not be told apart from one that stopped there.
    ASSERT_LT(expected.size() + 1, all.size()) << "a name must follow the long one";
    EXPECT_EQ(registry.reg_list_subkeys(FullBase, names), static_cast<int>(expected.size()));
    EXPECT_EQ(names, expected);
}

TEST(RegistryHelperListing, ValueNamesUpTo255BytesAreListedALongerOneEndsTheListing) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    const std::vector<std::string> fitting = {name_of('a', 63), name_of('b', 64), name_of('c', 65),
                                              name_of('d', 128), name_of('e', 254), name_of('f', 255)};
    for (std::size_t i = 0; i < fitting.size(); ++i) {
        // Each value gets its index as DWORD data, so every value has data of its own to compare.
        ASSERT_TRUE(registry.reg_set_dword(FullBase, fitting[i], static_cast<std::uint32_t>(i)));
    }
    std::vector<qz::Text> names;
    std::vector<qz::RegistryData> data;
    std::vector<int> types;
    EXPECT_EQ(registry.reg_list_values(FullBase, names, data, types), static_cast<int>(fitting.size()));
    EXPECT_EQ(names, value_names(HKEY_CURRENT_USER, Base));
    ASSERT_EQ(data.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(data[i], read_value(HKEY_CURRENT_USER, Base, names[i]).data) << names[i];
    }

    // Value names may be far longer than key names; one of 256 bytes, written after "f..." and
    // before "z", ends the listing.
    ASSERT_TRUE(registry.reg_set_dword(FullBase, name_of('y', 256), 7));
    ASSERT_TRUE(registry.reg_set_dword(FullBase, "z", 8));
    std::vector<std::string> all = value_names(HKEY_CURRENT_USER, Base);
    std::vector<std::string> expected = listed_part(all);
    ASSERT_LT(expected.size() + 1, all.size()) << "a name must follow the long one";
    EXPECT_EQ(registry.reg_list_values(FullBase, names, data, types), static_cast<int>(expected.size()));
    EXPECT_EQ(names, expected);
    // The data and type lists are cut to the same count as the names.
    EXPECT_EQ(data.size(), expected.size());
    EXPECT_EQ(types.size(), expected.size());
}

// A window on the test's thread that counts the messages it is sent.
int received = 0;
// A message number in the application range, so no other message sent to the window is counted.
constexpr UINT CountedMessage = WM_APP + 7;

LRESULT CALLBACK counting_window(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == CountedMessage) {
        ++received;
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

class CountingWindow {
public:
    // A message-only window (HWND_MESSAGE) on the test's thread, reached only through that
    // thread's queue. A class left registered by an earlier construction still serves
    // CreateWindowA.
    CountingWindow() {
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = counting_window;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "qZTestCountingWindow";
        RegisterClassA(&window_class);
        window_.reset(CreateWindowA("qZTestCountingWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleA(nullptr), nullptr));
    }
    HWND get() const { return window_.get(); }

private:
    OwnWindow window_;
};

TEST(RegistryHelperListing, PendingWindowMessagesAreHandledAfterAnEntry) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    make_key(Base + "\\one\\child");
    make_key(Base + "\\empty");
    CountingWindow window;
    ASSERT_NE(window.get(), nullptr);
    qz::RegistryHelper registry;
    std::vector<qz::Text> names;
    std::vector<qz::RegistryData> data;
    std::vector<int> types;

    struct Case {
        const char* what;
        std::function<int()> list;
        int handled;
    };
    // make_key wrote its value v into the last key of each path. So \empty holds one value and no
    // subkeys, while \one holds one subkey and no values. The posted message should be handled
    // only when the listing meets at least one entry.
    const Case cases[] = {
        {"subkeys of a key with one", [&] { return registry.reg_list_subkeys(FullBase + "\\one", names); }, 1},
        {"subkeys of a key with none", [&] { return registry.reg_list_subkeys(FullBase + "\\empty", names); }, 0},
        {"values of a key with one", [&] { return registry.reg_list_values(FullBase + "\\empty", names, data, types); }, 1},
        {"values of a key with none", [&] { return registry.reg_list_values(FullBase + "\\one", names, data, types); }, 0},
    };
    for (const Case& c : cases) {
        received = 0;
        // The message is posted before the listing, so only message dispatching done inside the
        // listing can count it.
        PostMessageA(window.get(), CountedMessage, 0, 0);
        c.list();
        EXPECT_EQ(received, c.handled) << c.what;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
}

TEST(RegistryHelperListing, AQuitRequestSurvivesTheListing) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    make_key(Base + "\\one\\child");
    qz::RegistryHelper registry;
    std::vector<qz::Text> names;
    // The quit request is posted before the listing. Afterwards the queue must still return
    // WM_QUIT with exit code 3, so the listing's message handling does not consume it.
    PostQuitMessage(3);
    EXPECT_EQ(registry.reg_list_subkeys(FullBase + "\\one", names), 1);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
}

TEST(RegistryHelperDeleteTree, ThreeLevelsWithSeveralSubkeysEach) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    // Three levels: 3 times 2 times 3 gives 18 leaf keys, each holding a value, below the key that
    // is deleted.
    for (const char* a : {"a1", "a2", "a3"}) {
        for (const char* b : {"b1", "b2"}) {
            for (const char* c : {"c1", "c2", "c3"}) make_key(Base + "\\tree\\" + a + "\\" + b + "\\" + c);
        }
    }
    make_key(Base + "\\sibling");
    qz::RegistryHelper registry;
    EXPECT_TRUE(registry.reg_delete_key_tree(FullBase + "\\tree"));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, Base + "\\tree"));
    // The untouched sibling shows the deletion stays inside the named tree.
    EXPECT_EQ(subkey_names(HKEY_CURRENT_USER, Base), std::vector<std::string>{"sibling"});
    EXPECT_FALSE(registry.reg_delete_key_tree(FullBase + "\\tree")) << "nothing left to delete";
}

TEST(RegistryHelperDeleteTree, AKeyDirectlyBelowARoot) {
    const std::string top = "qZTest registry-helper top";
    ScratchKey scratch(HKEY_CURRENT_USER, top);
    make_key(top + "\\x\\y");
    qz::RegistryHelper registry;
    // Here the key sits directly below the root name, with no parent path between the root and its
    // own name.
    EXPECT_TRUE(registry.reg_delete_key_tree("HKEY_CURRENT_USER\\" + top));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, top));
}

// "乗" is 81 5C in GBK: its second byte has the value of a backslash.
TEST(RegistryHelperDeleteTree, PathForms) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    make_key(Base + "\\A乗B\\inner");
    make_key(Base + "\\乗\\inner");
    make_key(Base + "\\kept\\inner");
    qz::RegistryHelper registry;
    struct Case {
        std::string path;
        bool deleted;
        std::string gone_or_kept;
    };
    // These are refused and keep their trees: a trailing backslash, a path whose last byte is 0x5C
    // because it ends in 乗, the root alone, and the short root name. A乗B, with the same byte
    // inside the name, is deleted.
    const Case cases[] = {
        {FullBase + "\\kept\\", false, Base + "\\kept\\inner"},
        {FullBase + "\\乗", false, Base + "\\乗\\inner"},
        {"HKEY_CURRENT_USER\\", false, Base + "\\kept\\inner"},
        {"HKCU\\" + Base + "\\kept", false, Base + "\\kept\\inner"},
        {FullBase + "\\A乗B", true, Base + "\\A乗B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registry.reg_delete_key_tree(c.path), c.deleted) << c.path;
        EXPECT_EQ(key_exists(HKEY_CURRENT_USER, c.gone_or_kept), !c.deleted) << c.path;
    }
    // Deleting A乗B did not touch the sibling whose name is its middle character.
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, Base + "\\乗\\inner"));
}

}  // namespace
