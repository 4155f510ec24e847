// The file associations: every value in both classes keys, byte for byte, the one flush,
// the shell notification, a second run, and a write that Windows refuses.
#include "registrations.h"
#include "registrations_fixture.h"
#include "registry_object.h"
#include "test_handles.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <map>

using namespace qztest;

namespace {

// A folder with a blank and Chinese characters: the path must reach the registry unchanged.
const std::string Mixer = "C:\\Program Files\\qZ 项目\\qzmixer.exe";

enum class Kind { Fixed, Icon, Command };

struct Expected {
    const char* key;  // below the classes key
    Kind kind;
    const char* text;  // the fixed text, or the mixer switch of a command
};

const Expected Writes[] = {
    {".tv", Kind::Fixed, "qZToviSource"},
    {".qz", Kind::Fixed, "qZSettings"},
    {".qza", Kind::Fixed, "qZAddOn"},
    {".qzl", Kind::Fixed, "qZFXLibrary"},
    {".qzp", Kind::Fixed, "qZPluginPresets"},
    {".qzs", Kind::Fixed, "qZSkinFile"},
    {".qzsfc", Kind::Fixed, "qZSoundFontCollection"},
    {".rifx", Kind::Fixed, "qZRifxBinary"},
    {"qZAddOn", Kind::Fixed, "qZ Add-On"},
    {"qZAddOn\\DefaultIcon", Kind::Icon, nullptr},
    {"qZAddOn\\shell", Kind::Fixed, "Register"},
    {"qZAddOn\\shell\\Register\\command", Kind::Command, "--register-qza"},
    {"qZToviSource", Kind::Fixed, "qZ Tovi Source file"},
    {"qZToviSource\\DefaultIcon", Kind::Icon, nullptr},
    {"qZToviSource\\shell", Kind::Fixed, "Register"},
    {"qZToviSource\\shell\\Edit\\command", Kind::Command, "--edit-tovi"},
    {"qZToviSource\\shell\\Register\\command", Kind::Command, "--register-tovi"},
    {"qZFXLibrary", Kind::Fixed, "qZ DSP Effects Library"},
    {"qZFXLibrary\\DefaultIcon", Kind::Icon, nullptr},
    {"qZFXLibrary\\shell", Kind::Fixed, "Register"},
    {"qZFXLibrary\\shell\\Register\\command", Kind::Command, "--register-qzl"},
    {"qZPluginPresets", Kind::Fixed, "qZ Plugin Presets"},
    {"qZPluginPresets\\DefaultIcon", Kind::Icon, nullptr},
    {"qZPluginPresets\\shell", Kind::Fixed, "Import Preset"},
    {"qZPluginPresets\\shell\\Import Preset\\command", Kind::Command, "--import-preset"},
    {"qZRifxBinary", Kind::Fixed, "qZ RIFX Binary file"},
    {"qZRifxBinary\\DefaultIcon", Kind::Icon, nullptr},
    {"qZRifxBinary\\shell", Kind::Fixed, "Register"},
    {"qZRifxBinary\\shell\\Open in qZ Editor\\command", Kind::Command, "--edit-rifx"},
    {"qZRifxBinary\\shell\\Register\\command", Kind::Command, "--register-rifx"},
    {"qZSettings", Kind::Fixed, "qZ Settings file"},
    {"qZSettings\\DefaultIcon", Kind::Icon, nullptr},
    {"qZSettings\\shell", Kind::Fixed, "Restore"},
    {"qZSettings\\shell\\Restore\\command", Kind::Command, "--load-settings"},
    {"qZSkinFile", Kind::Fixed, "qZ Skin File"},
    {"qZSkinFile\\DefaultIcon", Kind::Icon, nullptr},
    {"qZSkinFile\\shell", Kind::Fixed, "Register"},
    {"qZSkinFile\\shell\\Register\\command", Kind::Command, "--register-skin"},
    {"qZSoundFontCollection", Kind::Fixed, "qZ SoundFont Collection"},
    {"qZSoundFontCollection\\DefaultIcon", Kind::Icon, nullptr},
    {"qZSoundFontCollection\\shell", Kind::Fixed, "Load"},
    {"qZSoundFontCollection\\shell\\Load\\command", Kind::Command, "--sfc"},
};

std::string expected_text(const Expected& e) {
    switch (e.kind) {
    case Kind::Fixed: return e.text;
    case Kind::Icon: return "\"" + Mixer + "\",0";
    case Kind::Command: return "\"" + Mixer + "\" --shell " + e.text + " %1";
    }
    return {};
}

struct ClassesKey {
    const char* name;
    HKEY root;
    std::string prefix;
};

const ClassesKey ClassesKeys[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, ""},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes", HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\"},
};

// Everything the step may leave in one classes key: each key's values, and the verbs.
using Snapshot = std::map<std::string, std::vector<std::pair<std::string, StoredValue>>>;

Snapshot snapshot(const ClassesKey& classes) {
    Snapshot shot;
    for (const Expected& e : Writes) {
        std::string key = classes.prefix + e.key;
        for (const std::string& name : value_names(classes.root, key)) {
            shot[key].emplace_back(name, read_value(classes.root, key, name));
        }
    }
    return shot;
}

// The path as it must be stored: the parts the step creates exactly as written, the
// machine's own "SOFTWARE\Classes" as the prefix stores it.
std::string stored_path(const ClassesKey& classes, const std::string& key) {
    std::string prefix = classes.prefix.empty() ? "" : key_path_as_stored(classes.root, "SOFTWARE\\Classes") + "\\";
    return prefix + key;
}

// Removes what the step writes, so that each test starts without it.
void remove_associations() {
    for (const ClassesKey& classes : ClassesKeys) {
        for (const Expected& e : Writes) {
            std::string key(e.key);
            delete_tree(classes.root, classes.prefix + key.substr(0, key.find('\\')));
        }
    }
}

// A window that receives the shell's change notifications for the whole namespace: the
// association changes that the step announces, and a marker of the test's own.
int notifications = 0;
bool marker_seen = false;
constexpr UINT ChangeMessage = WM_APP + 11;

LRESULT CALLBACK notified_window(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == ChangeMessage) {
        // Old-style delivery: wParam points at the two items, lParam is the event.
        if (static_cast<LONG>(l) & SHCNE_ASSOCCHANGED) ++notifications;
        if (static_cast<LONG>(l) & SHCNE_UPDATEDIR) marker_seen = true;
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override {
        remove_associations();
        qz::registry_object.reset(new qz::RegistryHelper);
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = notified_window;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "qZTestShellNotified";
        RegisterClassA(&window_class);
        window_.reset(CreateWindowA("qZTestShellNotified", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr));
        SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop_);
        SHChangeNotifyEntry entry{desktop_, TRUE};
        registration_ = SHChangeNotifyRegister(window_.get(), SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                               SHCNE_ASSOCCHANGED | SHCNE_UPDATEDIR, ChangeMessage, 1, &entry);
        notifications = 0;
    }
    void TearDown() override {
        if (registration_) SHChangeNotifyDeregister(registration_);
        if (desktop_) CoTaskMemFree(desktop_);
        window_.reset();
        qz::registry_object.reset();
        remove_associations();
    }
    // The association notifications sent so far. The shell hands notifications over in the
    // order they were sent: once a marker sent now has arrived, every notification sent
    // before it has arrived too, and the count is final.
    int notifications_received() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        marker_seen = false;
        SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, temp, nullptr);
        bool arrived = eventually([] {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            return marker_seen;
        });
        EXPECT_TRUE(arrived) << "the shell delivered no notification";
        return notifications;
    }

    OwnWindow window_;
    LPITEMIDLIST desktop_ = nullptr;
    ULONG registration_ = 0;
};

TEST_F(AssociationTest, EveryValueInBothClassesKeys) {
    ASSERT_NE(registration_, 0u);
    qz::register_file_associations(Mixer);
    EXPECT_EQ(notifications_received(), 1);
    for (const ClassesKey& classes : ClassesKeys) {
        for (const Expected& e : Writes) {
            std::string key = classes.prefix + e.key;
            // Default value, REG_SZ, the text and the one zero that Windows keeps after it.
            EXPECT_EQ(read_value(classes.root, key, ""),
                      (StoredValue{true, REG_SZ, text_with_zero(expected_text(e))}))
                << classes.name << "\\" << e.key;
            EXPECT_EQ(value_names(classes.root, key), std::vector<std::string>{""})
                << classes.name << "\\" << e.key;
            // Opening a key ignores letter case; the names as stored must be the table's.
            EXPECT_EQ(key_path_as_stored(classes.root, key), stored_path(classes, e.key));
        }
        // Verbs: exactly those of the table.
        std::vector<std::string> verbs = subkey_names(classes.root, classes.prefix + "qZRifxBinary\\shell");
        std::sort(verbs.begin(), verbs.end());
        EXPECT_EQ(verbs, (std::vector<std::string>{"Open in qZ Editor", "Register"})) << classes.name;
    }
}

TEST_F(AssociationTest, ASecondRunLeavesWhatTheFirstLeft) {
    qz::register_file_associations(Mixer);
    Snapshot first[] = {snapshot(ClassesKeys[0]), snapshot(ClassesKeys[1])};
    ASSERT_EQ(first[1].size(), std::size(Writes));
    qz::register_file_associations(Mixer);
    EXPECT_EQ(snapshot(ClassesKeys[0]), first[0]);
    EXPECT_EQ(snapshot(ClassesKeys[1]), first[1]);
    EXPECT_EQ(notifications_received(), 2);
}

TEST_F(AssociationTest, ARefusedWriteLeavesTheOthersWritten) {
    // The extension key of the add-on type refuses values in both sets (the classes root
    // shows the machine's classes key).
    ScratchKey refusing(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.qza");
    ASSERT_TRUE(make_write_refusing_key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.qza"));
    qz::register_file_associations(Mixer);
    EXPECT_EQ(notifications_received(), 1);
    for (const ClassesKey& classes : ClassesKeys) {
        for (const Expected& e : Writes) {
            std::string key = classes.prefix + e.key;
            StoredValue stored = read_value(classes.root, key, "");
            if (std::string(e.key) == ".qza") {
                EXPECT_FALSE(stored.exists) << classes.name;
            } else {
                EXPECT_EQ(stored.data, text_with_zero(expected_text(e))) << classes.name << "\\" << e.key;
            }
        }
    }
}

}  // namespace
