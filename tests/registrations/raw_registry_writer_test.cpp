// The raw registry writer: every root, key creation, whole value names, exact data, and the
// ways it fails.
#include "registrations.h"
#include "registrations_fixture.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

// Each test works below this key, or below a name built from it for the classes root and the
// users' .DEFAULT profile.
const std::string Base = "Software\\qZTest\\raw-writer";

std::string child() { return quoted_program("qz_registrations_child.exe"); }

TEST(RawRegistryWriter, WritesBelowEachRootOfTheTable) {
    struct Case {
        int root_number;
        HKEY root;
        std::string key;
    };
    // Root numbers 1 to 5 pair with the five predefined roots in this order. The paths nest one to
    // three levels below the scratch key, so the writer must create every key on the way.
    const Case cases[] = {
        {1, HKEY_CLASSES_ROOT, "qZTest.raw-writer\\a"},
        {2, HKEY_CURRENT_CONFIG, Base + "\\a"},
        {3, HKEY_CURRENT_USER, Base + "\\a\\b\\c"},
        {4, HKEY_LOCAL_MACHINE, Base + "\\a\\b"},
        {5, HKEY_USERS, ".DEFAULT\\" + Base + "\\a"},
    };
    for (const Case& c : cases) {
        // The scratch key is the part of the path before the first "\a", so it covers every key
        // the write creates. For example, ".DEFAULT\Software\qZTest\raw-writer\a" gives
        // ".DEFAULT\Software\qZTest\raw-writer".
        std::string top = c.key.substr(0, c.key.find("\\a"));
        ScratchKey scratch(c.root, top);
        // A value name with backslashes is taken whole, never split into keys.
        EXPECT_TRUE(qz::write_registry_value_raw(c.root_number, c.key, "C:\\x\\y.exe", qz::text_bytes("abc")))
            << c.root_number;
        // With no type given, the text is stored as REG_SZ with one terminating zero.
        EXPECT_EQ(read_value(c.root, c.key, "C:\\x\\y.exe"), (StoredValue{true, REG_SZ, text_with_zero("abc")}))
            << c.root_number;
        EXPECT_FALSE(key_exists(c.root, c.key + "\\C:")) << c.root_number;
    }
}

TEST(RawRegistryWriter, DataAndTypeAsGiven) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    const std::vector<std::uint8_t> binary = {0, 0x5C, 0xFF};
    EXPECT_TRUE(qz::write_registry_value_raw(3, Base, "binary", binary, REG_BINARY));
    EXPECT_TRUE(qz::write_registry_value_raw(3, Base, "dword", qztest::dword_bytes(9), REG_DWORD));
    // An empty name addresses the key's default value, and empty data stores zero bytes, still
    // typed REG_SZ.
    EXPECT_TRUE(qz::write_registry_value_raw(3, Base, "", {}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, "binary"), (StoredValue{true, REG_BINARY, binary}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, "dword"), (StoredValue{true, REG_DWORD, dword_bytes(9)}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, Base, ""), (StoredValue{true, REG_SZ, {}}));
}

TEST(RawRegistryWriter, AKeyThatCannotBeMadeOrWrittenGivesFalseAndWritesNothing) {
    ScratchKey scratch(HKEY_CURRENT_USER, Base);
    ScratchKey machine(HKEY_LOCAL_MACHINE, Base);
    // A volatile key cannot hold a lasting subkey.
    ASSERT_TRUE(create_key(HKEY_CURRENT_USER, Base + "\\volatile", REG_OPTION_VOLATILE));
    EXPECT_FALSE(qz::write_registry_value_raw(3, Base + "\\volatile\\lasting", "v", qz::text_bytes("x")));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, Base + "\\volatile\\lasting"));

    // Under root 4, HKEY_LOCAL_MACHINE, this key exists and opens but refuses setting values. The
    // failure therefore comes from the write step, and no value appears.
    ASSERT_TRUE(make_write_refusing_key(HKEY_LOCAL_MACHINE, Base + "\\refusing"));
    EXPECT_FALSE(qz::write_registry_value_raw(4, Base + "\\refusing", "v", qz::text_bytes("x")));
    EXPECT_TRUE(value_names(HKEY_LOCAL_MACHINE, Base + "\\refusing").empty());
}

TEST(RawRegistryWriter, ARootNumberOutsideTheTableStopsTheProgram) {
    ScratchKey scratch(HKEY_CURRENT_USER, "Software\\qZTest\\raw-root");
    for (const char* root : {"0", "6"}) {
        // Roots 0 and 6 lie just outside 1 to 5. The writer runs in a child program so that the
        // stop can be watched from outside.
        ChildProcess process(child() + " raw-root " + root);
        ASSERT_TRUE(process.started());
        HWND box = wait_for_window(process.id(), "#32770", "qZ Audio Driver");
        ASSERT_NE(box, nullptr) << root;
        EXPECT_EQ(message_box_text(box), std::string("注册表根键编号无效：") + root);
        press_message_box_ok(box);
        // Exit code -1 instead of the child's 3 shows that the writer never returned after the
        // message box was dismissed. The key check below shows nothing was written.
        EXPECT_EQ(process.wait(LongWait), -1) << root;
        EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\qZTest\\raw-root")) << root;
    }
}

}  // namespace
