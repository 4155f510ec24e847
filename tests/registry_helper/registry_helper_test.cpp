// The registry helper object against Wine's real registry: full key paths, the stored bytes
// of each typed write, the typed reads, listings, type descriptions and tree deletion.
#include "registry_helper.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qztest;

namespace {

// Helper paths use the HKEY_CURRENT_USER name, while the raw checks use the root handle with Base.
const std::string Base = "Software\\qZTest\\registry-helper";
const std::string FullBase = "HKEY_CURRENT_USER\\" + Base;

// Each int is narrowed to one byte, so character literals and numbers up to 255 can be mixed.
qz::RegistryData data_of(std::initializer_list<int> bytes) {
    qz::RegistryData data;
    for (int b : bytes) data.push_back(static_cast<std::uint8_t>(b));
    return data;
}

TEST(RegistryHelperPaths, OnlyTheFourFullRootNamesOpen) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    ASSERT_TRUE(create_key(HKEY_CURRENT_USER, Base));
    qz::RegistryHelper registry;
    struct Case {
        std::string path;
        bool opens;
    };
    // Only HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT and HKEY_USERS open, written
    // exactly in capitals and followed by a backslash. A bare root name, other casing, a short
    // name, a space before the backslash, HKEY_CURRENT_CONFIG, a leading backslash and the empty
    // path all fail.
    const Case cases[] = {
        {FullBase, true},
        {"HKEY_CURRENT_USER\\", true},
        {"HKEY_LOCAL_MACHINE\\", true},
        {"HKEY_CLASSES_ROOT\\", true},
        {"HKEY_USERS\\", true},
        {"HKEY_CURRENT_USER", false},
        {"hkey_current_user\\" + Base, false},
        {"HKEY_Current_User\\" + Base, false},
        {"HKCU\\" + Base, false},
        {"HKEY_CURRENT_USER \\" + Base, false},
        {"HKEY_CURRENT_CONFIG\\Software", false},
        {"\\" + Base, false},
        {"", false},
    };
    for (const Case& c : cases) {
        qz::RegKey key(registry.reg_open_key(c.path));
        EXPECT_EQ(static_cast<bool>(key), c.opens) << c.path;
        // The existence check that takes only a path gives the same answer as the open for every
        // path here.
        EXPECT_EQ(registry.reg_value_exists(c.path), c.opens) << c.path;
    }
}

TEST(RegistryHelperPaths, RefusedRootNamesWriteNothing) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    ScratchKey config(HKEY_CURRENT_CONFIG, Base);
    qz::RegistryHelper registry;
    const std::string refused[] = {
        "hkey_current_user\\" + Base + "\\made",
        "HKCU\\" + Base + "\\made",
        "HKEY_CURRENT_CONFIG\\" + Base + "\\made",
    };
    for (const std::string& path : refused) {
        EXPECT_FALSE(registry.reg_set_string(path, "v", "x")) << path;
        // The second argument asks for creation, and it is refused for these root names just as
        // the plain open is.
        EXPECT_EQ(registry.reg_open_key(path, true), nullptr) << path;
    }
    // Neither root gained a key, so a refused name is not quietly mapped to another root.
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, Base + "\\made"));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_CONFIG, Base + "\\made"));
}

TEST(RegistryHelperPaths, CreatingOpensAWholeMissingChain) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    // Without the creation flag the open fails and creates nothing. With it, all three missing
    // levels are made in one call.
    EXPECT_EQ(registry.reg_open_key(FullBase + "\\a\\b\\c"), nullptr);
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, Base + "\\a"));
    qz::RegKey key(registry.reg_open_key(FullBase + "\\a\\b\\c", true));
    ASSERT_TRUE(key);
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, Base + "\\a\\b\\c"));
}

TEST(RegistryHelperPaths, RootAndBackslashAddressesTheRootKeyItself) {
    qz::RegistryHelper registry;
    const std::string name = "qZTest registry-helper root value";
    ASSERT_TRUE(registry.reg_set_dword("HKEY_CURRENT_USER\\", name, 77));
    StoredValue stored = read_value(HKEY_CURRENT_USER, "", name);
    // The value is read and then removed from the root before the comparison, so a failing check
    // still leaves nothing behind; no scratch key covers a value at the root.
    RegDeleteValueA(HKEY_CURRENT_USER, name.c_str());
    EXPECT_EQ(stored, (StoredValue{true, REG_DWORD, dword_bytes(77)}));
}

TEST(RegistryHelperPaths, MachineClassesKeyDefaultValue) {
    // The form the association step uses, on a key of our own below the machine's classes.
    const std::string key = "SOFTWARE\\Classes\\.qzTestRegistryHelper";
    ScratchKey scratch(HKEY_LOCAL_MACHINE, key);
    qz::RegistryHelper registry;
    ASSERT_TRUE(registry.reg_set_string("HKEY_LOCAL_MACHINE\\" + key, "", "qZAddOn"));
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, key, ""), (StoredValue{true, REG_SZ, text_with_zero("qZAddOn")}));
    // The empty value name writes the default value and creates no value under any other name.
    EXPECT_EQ(value_names(HKEY_LOCAL_MACHINE, key), std::vector<std::string>{""});
}

// Each typed write, as the registry stores it. Windows keeps the zero that follows a text
// passed with its length, so a text is stored with one terminating zero; the empty text
// stores no bytes at all.
TEST(RegistryHelperWrites, StoredTypesAndBytes) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    std::vector<std::uint8_t> block = {0, 1, 0xFE, 0x5C, 0};
    std::vector<std::uint8_t> qword = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* name;
        bool written;
        StoredValue stored;
    };
    // Each write runs while the array is built, so all writes happen in order before any check. A
    // multi-string splits only at "\r\n": in "a\rb\n\r\r\nc" the lone \r and \n stay as data. The
    // parts are a\rb\n\r and c, each ends in a zero, and one more zero closes the list. The value
    // -2 is stored as the little-endian bytes FE FF FF FF.
    const Case cases[] = {
        {"string", registry.reg_set_string(FullBase, "string", "qZAddOn"),
         {true, REG_SZ, text_with_zero("qZAddOn")}},
        {"empty string", registry.reg_set_string(FullBase, "empty string", ""), {true, REG_SZ, {}}},
        {"chinese", registry.reg_set_string(FullBase, "chinese", "基础效果"),
         {true, REG_SZ, text_with_zero("基础效果")}},
        {"expand", registry.reg_set_expand_string(FullBase, "expand", "%TEMP%\\x"),
         {true, REG_EXPAND_SZ, text_with_zero("%TEMP%\\x")}},
        {"multi", registry.reg_set_multi_string(FullBase, "multi", "a\r\nb"),
         {true, REG_MULTI_SZ, {0x61, 0, 0x62, 0, 0}}},
        {"empty multi", registry.reg_set_multi_string(FullBase, "empty multi", ""),
         {true, REG_MULTI_SZ, {0, 0}}},
        {"lone breaks", registry.reg_set_multi_string(FullBase, "lone breaks", "a\rb\n\r\r\nc"),
         {true, REG_MULTI_SZ, {'a', '\r', 'b', '\n', '\r', 0, 'c', 0, 0}}},
        {"dword", registry.reg_set_dword(FullBase, "dword", -2), {true, REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}}},
        {"binary", registry.reg_set_binary(FullBase, "binary", block), {true, REG_BINARY, block}},
        {"no bytes", registry.reg_set_binary(FullBase, "no bytes", {}), {true, REG_BINARY, {}}},
        {"qword", registry.reg_set_value(FullBase, "qword", qword, REG_QWORD), {true, REG_QWORD, qword}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.written) << c.name;
        EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, c.name), c.stored) << c.name;
    }
}

TEST(RegistryHelperWrites, ReplaceAValueOfAnotherType) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "v", std::vector<std::uint8_t>(40, 7)));
    // Replacing a 40-byte binary value with a string leaves only the new type and its three bytes,
    // with nothing left of the longer data.
    ASSERT_TRUE(registry.reg_set_string(FullBase, "v", "ab"));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, "v"), (StoredValue{true, REG_SZ, text_with_zero("ab")}));
}

// Each value is written with one type and then read through every typed getter.
TEST(RegistryHelperReads, TypedReadsConvertWhateverIsStored) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "two bytes", data_of({0x34, 0x12})));
    ASSERT_TRUE(registry.reg_set_string(FullBase, "text", "ABCDE"));
    ASSERT_TRUE(registry.reg_set_dword(FullBase, "negative", -7));
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "no zero", data_of({'x', 'y'})));
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "inner zero", data_of({'x', 0, 'y'})));
    ASSERT_TRUE(registry.reg_set_string(FullBase, "empty", ""));
    ASSERT_TRUE(registry.reg_set_multi_string(FullBase, "lines", "a\r\nb"));
    ASSERT_TRUE(registry.reg_set_multi_string(FullBase, "no lines", ""));
    ASSERT_TRUE(registry.reg_set_expand_string(FullBase, "expand", "%PATH%"));

    struct NumberCase {
        const char* name;
        std::int32_t number;
    };
    // reg_get_number reads the stored bytes as a little-endian integer whatever the type. So 34 12
    // gives 0x1234 = 4660, and the first four bytes of ABCDE give 0x44434241. A missing value, or
    // one with no bytes, gives 0.
    const NumberCase numbers[] = {
        {"two bytes", 4660}, {"text", 0x44434241}, {"negative", -7}, {"missing", 0}, {"empty", 0},
    };
    for (const NumberCase& c : numbers) EXPECT_EQ(registry.reg_get_number(FullBase, c.name), c.number) << c.name;
    EXPECT_EQ(registry.reg_get_number(FullBase + "\\no key", "text"), 0);

    struct TextCase {
        const char* name;
        qz::Text string;
        qz::Text multi;
    };
    // The string reads stop at the first zero, accept data without one, and return %PATH%
    // unexpanded. The multi-string read turns every zero byte into \r\n. So the stored a 0 b 0 0
    // comes back as a\r\nb\r\n\r\n, not as the text that was written.
    const TextCase texts[] = {
        {"text", "ABCDE", "ABCDE\r\n"},
        {"no zero", "xy", "xy"},
        {"inner zero", "x", "x\r\ny"},
        {"empty", "", ""},
        {"lines", "a", "a\r\nb\r\n\r\n"},
        {"no lines", "", "\r\n\r\n"},
        {"expand", "%PATH%", "%PATH%\r\n"},
        {"missing", "", ""},
    };
    for (const TextCase& c : texts) {
        EXPECT_EQ(registry.reg_get_string(FullBase, c.name), c.string) << c.name;
        EXPECT_EQ(registry.reg_get_expand_string(FullBase, c.name), c.string) << c.name;
        EXPECT_EQ(registry.reg_get_multi_string(FullBase, c.name), c.multi) << c.name;
    }
    // The binary read returns the stored bytes as they are, including a string's terminating zero.
    EXPECT_EQ(registry.reg_get_binary(FullBase, "inner zero"), data_of({'x', 0, 'y'}));
    EXPECT_EQ(registry.reg_get_binary(FullBase, "text"), data_of({'A', 'B', 'C', 'D', 'E', 0}));
}

TEST(RegistryHelperReads, GetValueReportsTheStoredType) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    ASSERT_TRUE(registry.reg_set_dword(FullBase, "d", 5));
    int type = -1;
    EXPECT_EQ(registry.reg_get_value(FullBase, "d", &type), dword_bytes(5));
    EXPECT_EQ(type, REG_DWORD);
    // A key that does not open leaves the caller's variable alone.
    type = 99;
    EXPECT_TRUE(registry.reg_get_value(FullBase + "\\no key", "d", &type).empty());
    EXPECT_EQ(type, 99);
    // The type pointer may be left out, and a missing value gives no bytes.
    EXPECT_TRUE(registry.reg_get_value(FullBase, "missing").empty());
}

TEST(RegistryHelperExists, ValueDataMustFitTwoHundredFiftySixBytes) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    // reg_value_exists holds only for a value with at most 256 bytes of data: 256 bytes pass and
    // 257 do not.
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "256", std::vector<std::uint8_t>(256, 1)));
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "257", std::vector<std::uint8_t>(257, 1)));
    ASSERT_TRUE(registry.reg_set_string(FullBase, "", "default"));
    EXPECT_TRUE(registry.reg_value_exists(FullBase, "256"));
    EXPECT_FALSE(registry.reg_value_exists(FullBase, "257"));
    EXPECT_FALSE(registry.reg_value_exists(FullBase, "missing"));
    // Without a name, a key that opens gives true here. A key that does not open gives false with
    // or without a name.
    EXPECT_TRUE(registry.reg_value_exists(FullBase));
    EXPECT_FALSE(registry.reg_value_exists(FullBase + "\\no key"));
    EXPECT_FALSE(registry.reg_value_exists(FullBase + "\\no key", "256"));
}

TEST(RegistryHelperDescribe, TypeTextFollowedByTheTypeNumber) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    std::vector<std::uint8_t> eight(8, 0);
    ASSERT_TRUE(registry.reg_set_value(FullBase, "none", {}, REG_NONE));
    ASSERT_TRUE(registry.reg_set_string(FullBase, "", "default"));
    ASSERT_TRUE(registry.reg_set_string(FullBase, "sz", "x"));
    ASSERT_TRUE(registry.reg_set_expand_string(FullBase, "expand", "x"));
    ASSERT_TRUE(registry.reg_set_binary(FullBase, "binary", eight));
    ASSERT_TRUE(registry.reg_set_dword(FullBase, "dword", 1));
    ASSERT_TRUE(registry.reg_set_multi_string(FullBase, "multi", "x"));
    ASSERT_TRUE(registry.reg_set_value(FullBase, "qword", eight, REG_QWORD));
    struct Case {
        std::string key;
        const char* name;
        qz::Text text;
    };
    // The text names the type and ends with the type number. REG_QWORD gets empty text, as do a
    // missing value and a key that does not open. "DWORD" also gives empty text, although the
    // registry itself matches value names without regard to case.
    const Case cases[] = {
        {FullBase, "none", "REG_NONE - 字节集，值为：0"},
        {FullBase, "", "REG_SZ - 字符串值，值为：1"},
        {FullBase, "sz", "REG_SZ - 字符串值，值为：1"},
        {FullBase, "expand", "REG_EXPAND_SZ - 可扩充字符串值，值为：2"},
        {FullBase, "binary", "REG_BINARY - 二进制，值为：3"},
        {FullBase, "dword", "REG_DWORD - DWORD，值为：4"},
        {FullBase, "multi", "REG_MULTI_SZ - 多字符串值，值为：7"},
        {FullBase, "qword", ""},
        {FullBase, "DWORD", ""},
        {FullBase, "missing", ""},
        {FullBase + "\\no key", "dword", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(registry.reg_describe_value_type(c.key, c.name), c.text) << c.name;
    // Full-width comma and colon, GBK A3AC and A3BA.
    EXPECT_EQ(registry.reg_describe_value_type(FullBase, "dword"),
              "REG_DWORD - DWORD\xA3\xAC\xD6\xB5\xCE\xAA\xA3\xBA" "4");
}

TEST(RegistryHelperFlushAndDelete, ResultsAndEffects) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    ASSERT_TRUE(registry.reg_set_string(FullBase, "v", "x"));
    EXPECT_TRUE(registry.reg_flush_key(FullBase));
    EXPECT_FALSE(registry.reg_flush_key(FullBase + "\\not made"));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, Base + "\\not made")) << "a flush never creates";
    EXPECT_TRUE(registry.reg_delete_value(FullBase, "v"));
    EXPECT_FALSE(read_value(HKEY_CURRENT_USER, Base, "v").exists);
    // Deleting a value a second time fails, as does deleting from a key that does not exist.
    EXPECT_FALSE(registry.reg_delete_value(FullBase, "v"));
    EXPECT_FALSE(registry.reg_delete_value(FullBase + "\\not made", "v"));
}

TEST(RegistryHelperObject, CopyIsAWorkingInstanceAndDestroyReleasesNothing) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    qz::RegistryHelper registry;
    // The copy is a separate heap object that works on the registry by itself. The test frees it
    // with delete after reg_object_destroy.
    qz::RegistryHelper* copy = registry.reg_object_copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &registry);
    EXPECT_TRUE(copy->reg_set_string(FullBase, "from copy", "c"));
    copy->reg_object_destroy();
    delete copy;
    registry.reg_object_destroy();
    // After both destroys, the original still reads the value written through the copy, so
    // destroying released nothing the original needs.
    EXPECT_EQ(registry.reg_get_string(FullBase, "from copy"), "c");
}

}  // namespace
