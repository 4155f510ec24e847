// The registry value writer, item delete and existence test against Wine's real registry.
#include "system_operations.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

// Every test here writes through root number 3, which the root table test below maps to
// HKEY_CURRENT_USER, so all values land below this key.
const std::string Base = "Software\\qZTest\\system-registry";

// One path with the key part and value name that split_registry_value_path is expected to return
// for it.
struct SplitCase {
    const char* path;
    const char* key_path;
    const char* value_name;
};

// "乗" is 81 5C in GBK: its second byte is a backslash byte that must not split the path.
const SplitCase SplitCases[] = {
    {"Software\\qZ", "Software", "qZ"},
    {".qz", "", ".qz"},
    {"Software\\qZ\\", "Software\\qZ", ""},
    {"Software\\名乗", "Software", "名乗"},
    {"A\\B\\乗C", "A\\B", "乗C"},
    {"乗", "", "乗"},
    {"", "", ""},
};

// A path with no backslash character gives an empty key path, and a trailing backslash gives an
// empty value name, the key's default value. The empty path gives two empty halves.
TEST(RegistryValuePath, SplitsAtLastBackslashThatIsACharacter) {
    for (const SplitCase& c : SplitCases) {
        auto split = qz::split_registry_value_path(c.path);
        EXPECT_EQ(split.key_path, c.key_path) << "path " << c.path;
        EXPECT_EQ(split.value_name, c.value_name) << "path " << c.path;
    }
}

// A text is stored as REG_SZ with one terminating zero byte, so an empty text still has one byte.
// A byte block is stored as REG_BINARY exactly as given, so an empty block stores no bytes. A
// 32-bit number is stored as REG_DWORD in little-endian order: -153 is 0xFFFFFF67, read back as 67
// FF FF FF.
TEST(WriteRegistryValue, StoresEachKindWithItsTypeAndSize) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    // 336 bytes of i * 7 wrapped to a byte, for example i = 37 gives 259, stored as 3.
    std::vector<std::uint8_t> block(336);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    struct Case {
        const char* name;
        qz::RegistryValue value;
        StoredValue stored;
    };
    // Each case is written and then read back by its own name, so no case's value can hide
    // another's.
    const Case cases[] = {
        {"three", qz::Text("abc"), {true, REG_SZ, {'a', 'b', 'c', 0}}},
        {"empty", qz::Text(""), {true, REG_SZ, {0}}},
        {"chinese", qz::Text("系统"), {true, REG_SZ, {0xCF, 0xB5, 0xCD, 0xB3, 0}}},
        {"block", qz::ByteBlock(block), {true, REG_BINARY, block}},
        {"no bytes", qz::ByteBlock(), {true, REG_BINARY, {}}},
        {"zero", std::int32_t{0}, {true, REG_DWORD, {0, 0, 0, 0}}},
        {"minus", std::int32_t{-153}, {true, REG_DWORD, {0x67, 0xFF, 0xFF, 0xFF}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(qz::write_registry_value(3, Base + "\\" + c.name, c.value)) << c.name;
        EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, c.name), c.stored) << c.name;
    }
}

TEST(WriteRegistryValue, PathForms) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    // Trailing backslash: the default value. GBK trail byte 5C: part of the value name.
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\", qz::Text("default")));
    // If the path were cut at the 5C byte, a key named with the first character would appear. The
    // check on Base\名 below shows that did not happen.
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\名乗", std::int32_t{1}));
    // The keys a, b and c do not exist beforehand, so the writer creates each key of the path as
    // needed.
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\a\\b\\c\\deep", std::int32_t{2}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, ""), (StoredValue{true, REG_SZ, text_with_zero("default")}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, "名乗").data, dword_bytes(1));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, Base + "\\名"));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base + "\\a\\b\\c", "deep").data, dword_bytes(2));
}

// 0, 6 and -1 lie outside the table's 1 to 5 and fall back to the current user, as 3 does by the
// table. -1 is read back as 0xFFFFFFFF, which is why the expected bytes come from the unsigned
// cast.
TEST(WriteRegistryValue, RootNumbersOutsideTheTableSelectTheCurrentUser) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    for (int root : {0, 6, -1, 3}) {
        std::string name = "root" + std::to_string(root);
        ASSERT_TRUE(qz::write_registry_value(root, Base + "\\" + name, std::int32_t{root}));
        EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, name).data, dword_bytes(static_cast<std::uint32_t>(root)));
    }
}

TEST(WriteRegistryValue, RootNumbersOfTheTable) {
    const std::pair<int, HKEY> roots[] = {
        {1, HKEY_CLASSES_ROOT}, {2, HKEY_CURRENT_CONFIG}, {3, HKEY_CURRENT_USER},
        {4, HKEY_LOCAL_MACHINE}, {5, HKEY_USERS},
    };
    for (auto [number, root] : roots) EXPECT_EQ(qz::root_key(number), root) << number;
    // Writing under HKEY_LOCAL_MACHINE needs its own scratch key there, since Base lies under the
    // current user.
    ScratchKey machine(HKEY_LOCAL_MACHINE, "Software\\qZTest\\system-registry-root4");
    ASSERT_TRUE(qz::write_registry_value(4, machine.path() + "\\v", qz::Text("m")));
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, machine.path(), "v").data, text_with_zero("m"));
}

// The second write changes the type as well as the data, and none of the longer text's bytes
// remain.
TEST(WriteRegistryValue, ReplacesAValueOfAnotherType) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\v", qz::Text("a long text value")));
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\v", std::int32_t{9}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, "v"), (StoredValue{true, REG_DWORD, dword_bytes(9)}));
}

TEST(WriteRegistryValue, AKeyThatCannotBeCreatedWritesNothing) {
    // Windows refuses key names longer than 255 characters.
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    std::string too_long(300, 'k');
    // The marker makes Base exist before the failing write, so the empty subkey list below shows
    // that the write left no key behind.
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\marker", std::int32_t{1}));
    EXPECT_FALSE(qz::write_registry_value(3, Base + "\\" + too_long + "\\v", qz::Text("x")));
    EXPECT_TRUE(subkey_names(HKEY_CURRENT_USER, Base).empty());
}

// The same path names both a value and a subkey. The first delete takes only the value, and the
// key goes on the second delete.
TEST(DeleteRegistryItem, AValueGoesBeforeAKeyOfTheSameName) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\twin", qz::Text("value")));
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\twin\\inside", qz::Text("x")));
    EXPECT_TRUE(qz::delete_registry_item(3, Base + "\\twin"));
    EXPECT_FALSE(read_value(HKEY_CURRENT_USER, Base, "twin").exists);
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, Base + "\\twin"));
    // Now only the key is left, and it has no subkeys.
    EXPECT_TRUE(qz::delete_registry_item(3, Base + "\\twin"));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, Base + "\\twin"));
}

// A key with subkeys is refused as a whole: the call gives false, and neither the subkey's value
// nor the key's own value is removed. An item that does not exist also gives false.
TEST(DeleteRegistryItem, AKeyWithSubkeysStays) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\tree\\leaf\\v", qz::Text("x")));
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\tree\\w", qz::Text("y")));
    EXPECT_FALSE(qz::delete_registry_item(3, Base + "\\tree"));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base + "\\tree\\leaf", "v").data, text_with_zero("x"));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base + "\\tree", "w").data, text_with_zero("y"));
    EXPECT_FALSE(qz::delete_registry_item(3, Base + "\\nothing here"));
}

// An empty byte block still makes a value that exists. A missing value, or a missing key on the
// way to it, gives false.
TEST(RegistryValueExists, NeedsKeyAndValue) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    ASSERT_TRUE(qz::write_registry_value(3, Base + "\\present", qz::ByteBlock()));
    EXPECT_TRUE(qz::registry_value_exists(3, Base + "\\present"));
    EXPECT_FALSE(qz::registry_value_exists(3, Base + "\\absent"));
    EXPECT_FALSE(qz::registry_value_exists(3, Base + "\\no key\\present"));
}

}  // namespace
