// Removal of an earlier installation's registrations, against Wine's real registry prepared
// the way an earlier installation leaves it.
#include "previous_registrations.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace qztest;

namespace {

// With view 0 this path is opened through the test program's own registry view, which is where the
// step under test is expected to find the autorun value.
const std::string RunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where the autorun registration of a 32-bit installer puts the value on 64-bit Windows.
const std::string RunKey64BitWindows = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";

// A failed write is reported with its path. Since ASSERT only returns from put, the calling test
// carries on.
void put(HKEY root, const std::string& key, const std::string& name, const std::string& text,
         REGSAM view = 0) {
    ASSERT_TRUE(write_text(root, key, name, text, REG_SZ, view)) << key << "\\" << name;
}

// One associated type: the extension key, the class name that the extension's default value names,
// and the verb under that class's shell key.
struct FileType {
    const char* extension;
    const char* prog_id;
    const char* verb;
};

// The eight file types an installation associates with the mixer.
const FileType FileTypes[] = {
    {".tv", "qZToviSource", "Edit"},         {".qz", "qZSettings", "Restore"},
    {".qza", "qZAddOn", "Register"},         {".qzl", "qZFXLibrary", "Register"},
    {".qzp", "qZPluginPresets", "Import Preset"}, {".qzs", "qZSkinFile", "Register"},
    {".qzsfc", "qZSoundFontCollection", "Load"},  {".rifx", "qZRifxBinary", "Register"},
};

// The quoted program path, used below with ",0" as the icon and with arguments as the shell
// command.
const std::string Mixer = "\"C:\\Program Files\\qZ Project\\qzmixer.exe\"";

// The classes an installation writes under one root: extension keys holding only their
// default value, file-type keys with DefaultIcon and shell subkeys.
void write_associations(HKEY root, const std::string& prefix) {
    // Each type gets an extension key with only its default value, plus a class key with the
    // DefaultIcon, shell and verb command subkeys. The class keys therefore always have subkeys.
    for (const FileType& type : FileTypes) {
        put(root, prefix + type.extension, "", type.prog_id);
        std::string prog = prefix + type.prog_id;
        put(root, prog, "", std::string(type.prog_id) + " file");
        put(root, prog + "\\DefaultIcon", "", Mixer + ",0");
        put(root, prog + "\\shell", "", type.verb);
        put(root, prog + "\\shell\\" + type.verb + "\\command", "", Mixer + " --shell --x %1");
    }
}

// A registry key tree as text: every key with its values, for before/after comparisons.
void dump(HKEY root, const std::string& key, std::map<std::string, StoredValue>& out, REGSAM view = 0) {
    // The entry "key|" records whether the key itself exists, and each value is entered as
    // "key|name". Subkeys are walked depth first. For the family tree planted below this gives
    // four key entries (qZ, Plugins, the GUID key, Setup) and three values, seven in all.
    out[key + "|"] = StoredValue{key_exists(root, key, view), REG_NONE, {}};
    for (const std::string& name : value_names(root, key, view)) out[key + "|" + name] = read_value(root, key, name, view);
    for (const std::string& sub : subkey_names(root, key, view)) dump(root, key + "\\" + sub, out, view);
}

// The same cleanup runs before and after each test, so keys left by an earlier failed run cannot
// change the result.
class RemovePreviousRegistrations : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    // Both the classes root and the machine's classes key are cleared for every type, and the
    // current user's classes key too. The neighbours, the family key with its same-named value,
    // and the autorun value and key in both views and both Run paths are removed as well.
    static void clean() {
        for (const FileType& type : FileTypes) {
            for (const char* prefix : {"", "SOFTWARE\\Classes\\"}) {
                HKEY root = *prefix ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
                delete_tree(root, std::string(prefix) + type.extension);
                delete_tree(root, std::string(prefix) + type.prog_id);
                delete_tree(HKEY_CURRENT_USER, std::string("SOFTWARE\\Classes\\") + type.extension);
                delete_tree(HKEY_CURRENT_USER, std::string("SOFTWARE\\Classes\\") + type.prog_id);
            }
        }
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            delete_tree(root, "SOFTWARE\\Classes\\.qzz");
            delete_tree(root, "SOFTWARE\\Classes\\qZOther");
        }
        delete_tree(HKEY_CLASSES_ROOT, ".qzz");
        delete_tree(HKEY_CURRENT_USER, "Software\\qZ");
        delete_value(HKEY_CURRENT_USER, "Software", "qZ");
        for (REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY)}) {
            for (const std::string& run : {RunKey, RunKey64BitWindows}) {
                for (const char* name : {"qZ Mixer", "qZ Other"}) delete_value(HKEY_LOCAL_MACHINE, run, name, view);
                delete_tree(HKEY_LOCAL_MACHINE, run + "\\qZ Mixer", view);
            }
        }
    }
};

// One class key per association is given an outside subkey, and the family key has subkeys, so
// this shows which items go and which stay.
TEST_F(RemovePreviousRegistrations, ClearsExtensionsAndAutorunAndKeepsKeysWithSubkeys) {
    // What an earlier installation leaves, plus a user's own class keys and neighbours that
    // are not the family's.
    write_associations(HKEY_CLASSES_ROOT, "");
    write_associations(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\");
    put(HKEY_CURRENT_USER, "SOFTWARE\\Classes\\.tv", "", "qZToviSource");
    put(HKEY_CURRENT_USER, "SOFTWARE\\Classes\\.qzs", "", "qZSkinFile");
    put(HKEY_CURRENT_USER, "SOFTWARE\\Classes\\qZRifxBinary", "", "user's own type, no subkeys");
    // This subkey gives .qzp a child, so its extension key must stay while the other seven go.
    put(HKEY_CLASSES_ROOT, ".qzp\\OpenWithProgids", "another.program", "");  // another program's subkey
    put(HKEY_CLASSES_ROOT, ".qzz", "", "not ours");
    put(HKEY_CURRENT_USER, "Software\\qZ\\Plugins\\1175058b-a0df-4960-bdfb-0d4d2b3fd750", "preset",
        "bytes");
    put(HKEY_CURRENT_USER, "Software\\qZ\\Setup", "Version", "5.10.0.3552");
    put(HKEY_CURRENT_USER, "Software\\qZ", "top", "value of the family key");
    bool windows64 = running_on_64bit_windows();
    const std::string& autorun = windows64 ? RunKey64BitWindows : RunKey;
    put(HKEY_LOCAL_MACHINE, autorun, "qZ Mixer", Mixer + " --startup");
    put(HKEY_LOCAL_MACHINE, autorun, "qZ Other", "another program");
    // The path of the other bitness is never tried: on 64-bit Windows the native view's RunKey
    // key, on 32-bit Windows an ordinary key of that name.
    if (windows64) {
        // This value sits in the Run path that the step does not try, so it must survive.
        put(HKEY_LOCAL_MACHINE, RunKey, "qZ Mixer", "native view", KEY_WOW64_64KEY);
    } else {
        put(HKEY_LOCAL_MACHINE, RunKey64BitWindows, "qZ Mixer", "plain key on 32-bit Windows");
    }
    // Either way the value lies in the Run key that this program's view shows.
    ASSERT_TRUE(read_value(HKEY_LOCAL_MACHINE, RunKey, "qZ Mixer").exists);
    std::map<std::string, StoredValue> family_before;
    dump(HKEY_CURRENT_USER, "Software\\qZ", family_before);
    // Seven entries: the four keys of the family tree and its three values.
    ASSERT_EQ(family_before.size(), 7u) << "the planted family tree";

    qz::remove_previous_registrations();

    struct Expected {
        HKEY root;
        std::string key;
        bool exists;
    };
    std::vector<Expected> expected;
    // Extension keys without subkeys go, under the classes root and the machine's classes key
    // alike. The class keys, their DefaultIcon and shell keys and the command keys all stay,
    // because each has subkeys or lies below one that does.
    for (const FileType& type : FileTypes) {
        bool kept_for_other_program = std::string(type.extension) == ".qzp";
        expected.push_back({HKEY_CLASSES_ROOT, type.extension, kept_for_other_program});
        expected.push_back({HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Classes\\") + type.extension,
                            kept_for_other_program});
        for (const char* sub : {"", "\\DefaultIcon", "\\shell"}) {
            expected.push_back({HKEY_CLASSES_ROOT, type.prog_id + std::string(sub), true});
            expected.push_back({HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\" + std::string(type.prog_id) + sub, true});
        }
        expected.push_back({HKEY_CLASSES_ROOT,
                            type.prog_id + std::string("\\shell\\") + type.verb + "\\command", true});
    }
    // The current user's keys here have no subkeys, so they go even when a user wrote them, as
    // with qZRifxBinary.
    expected.push_back({HKEY_CURRENT_USER, "SOFTWARE\\Classes\\.tv", false});
    expected.push_back({HKEY_CURRENT_USER, "SOFTWARE\\Classes\\.qzs", false});
    expected.push_back({HKEY_CURRENT_USER, "SOFTWARE\\Classes\\qZRifxBinary", false});
    expected.push_back({HKEY_CLASSES_ROOT, ".qzp\\OpenWithProgids", true});
    expected.push_back({HKEY_CLASSES_ROOT, ".qzz", true});
    for (const Expected& e : expected) {
        EXPECT_EQ(key_exists(e.root, e.key), e.exists) << e.key;
    }
    // Values inside the kept class keys are left unchanged.
    EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, "qZSkinFile\\shell\\Register\\command", "").data,
              text_with_zero(Mixer + " --shell --x %1"));
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\qZAddOn", "").data, text_with_zero("qZAddOn file"));

    std::map<std::string, StoredValue> family_after;
    dump(HKEY_CURRENT_USER, "Software\\qZ", family_after);
    // The family key has subkeys, so the whole tree, values included, must read back the same.
    EXPECT_TRUE(same_values(family_after, family_before));

    // Only the value named qZ Mixer is removed from the Run key. Its neighbour and the
    // other-bitness path keep their data.
    EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, autorun, "qZ Mixer").exists);
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, autorun, "qZ Other").data, text_with_zero("another program"));
    if (windows64) {
        EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, RunKey, "qZ Mixer", KEY_WOW64_64KEY).data, text_with_zero("native view"));
    } else {
        EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, RunKey64BitWindows, "qZ Mixer").data,
                  text_with_zero("plain key on 32-bit Windows"));
    }
}

// The class keys that an earlier installation may have left, each under the current user's and
// the machine's classes key. (The classes root shows the machine's classes key.)
const char* const ClassNames[] = {
    ".tv", ".qz", ".qza", ".qzl", ".qzp", ".qzs", ".qzsfc", ".rifx", "qZAddOn", "qZToviSource",
    "qZFXLibrary", "qZPluginPresets", "qZRifxBinary", "qZSettings", "qZSkinFile", "qZSoundFontCollection",
};

// Every class key here holds only a default value, so each must go under both roots. Neighbours
// with similar names must stay.
TEST_F(RemovePreviousRegistrations, EveryClassKeyWithoutSubkeysGoesUnderBothRoots) {
    struct Root {
        const char* name;
        HKEY root;
    } roots[] = {{"HKEY_CURRENT_USER", HKEY_CURRENT_USER}, {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}};
    for (const Root& r : roots) {
        for (const char* name : ClassNames) put(r.root, std::string("SOFTWARE\\Classes\\") + name, "", "planted");
        // Neighbours that are not the family's.
        put(r.root, "SOFTWARE\\Classes\\.qzz", "", "not ours");
        put(r.root, "SOFTWARE\\Classes\\qZOther", "", "not ours");
    }
    // Shows that the planted keys are visible through the classes root before the call, so the
    // check after the call means something.
    for (const char* name : ClassNames) ASSERT_TRUE(key_exists(HKEY_CLASSES_ROOT, name)) << name;

    qz::remove_previous_registrations();

    for (const Root& r : roots) {
        for (const char* name : ClassNames) {
            EXPECT_FALSE(key_exists(r.root, std::string("SOFTWARE\\Classes\\") + name)) << r.name << " " << name;
        }
        EXPECT_TRUE(key_exists(r.root, "SOFTWARE\\Classes\\.qzz")) << r.name;
        EXPECT_TRUE(key_exists(r.root, "SOFTWARE\\Classes\\qZOther")) << r.name;
    }
    for (const char* name : ClassNames) EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, name)) << name;
}

TEST_F(RemovePreviousRegistrations, AValueGoesBeforeAKeyOfTheSameName) {
    // "Software\qZ" names the value "qZ" of the current user's Software key first, and the
    // family's key only when no such value is left; the same holds for the autorun path.
    put(HKEY_CURRENT_USER, "Software", "qZ", "a value named like the family");
    put(HKEY_CURRENT_USER, "Software\\qZ", "lone", "key without subkeys");
    const std::string& autorun = running_on_64bit_windows() ? RunKey64BitWindows : RunKey;
    put(HKEY_LOCAL_MACHINE, autorun, "qZ Mixer", Mixer + " --startup");
    put(HKEY_LOCAL_MACHINE, autorun + "\\qZ Mixer", "", "a key named like the value");

    // The first call removes the value named qZ from Software and leaves the key Software\qZ,
    // which has no subkeys. The same happens to the autorun value and the key named like it.
    qz::remove_previous_registrations();
    EXPECT_FALSE(read_value(HKEY_CURRENT_USER, "Software", "qZ").exists);
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, "Software\\qZ", "lone").data, text_with_zero("key without subkeys"));
    EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, autorun, "qZ Mixer").exists);
    EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, autorun + "\\qZ Mixer"));

    // On the second call no value of those names is left, so the keys themselves go. The Run key
    // that held them stays.
    qz::remove_previous_registrations();
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\qZ"));
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, autorun + "\\qZ Mixer"));
    EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, autorun));
}

// Two calls on a registry with only an unrelated family subtree must leave the names in every
// container unchanged.
TEST_F(RemovePreviousRegistrations, ARegistryWithoutAnEarlierInstallationStaysAsItIs) {
    // Every item the step can delete lies directly below one of these keys.
    struct Container {
        HKEY root;
        const char* key;
        REGSAM view;
    };
    const Container containers[] = {
        {HKEY_CLASSES_ROOT, "", 0},
        {HKEY_CURRENT_USER, "SOFTWARE\\Classes", 0},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", 0},
        {HKEY_CURRENT_USER, "Software", 0},
        {HKEY_LOCAL_MACHINE, RunKey.c_str(), 0},
        {HKEY_LOCAL_MACHINE, RunKey.c_str(), KEY_WOW64_64KEY},
        {HKEY_LOCAL_MACHINE, RunKey64BitWindows.c_str(), 0},
    };
    // Software\qZ gets a subkey here, so the step may not delete the family key.
    put(HKEY_CURRENT_USER, "Software\\qZ\\Skins", "kept", "x");  // a tree that must stay
    auto snapshot = [&] {
        std::vector<std::vector<std::string>> names;
        for (const Container& c : containers) {
            names.push_back(subkey_names(c.root, c.key, c.view));
            names.push_back(value_names(c.root, c.key, c.view));
        }
        return names;
    };
    auto before = snapshot();
    // More than 100 subkeys in the classes root guards against an empty listing, which would make
    // the comparison pass trivially.
    ASSERT_GT(before[0].size(), 100u) << "the classes root should be listed";
    qz::remove_previous_registrations();
    EXPECT_EQ(snapshot(), before);
    qz::remove_previous_registrations();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, "Software\\qZ\\Skins", "kept").data, text_with_zero("x"));
}

}  // namespace
