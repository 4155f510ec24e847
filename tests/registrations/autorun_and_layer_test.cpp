// The mixer's autorun value in the machine's Run key, and its compatibility layer.
#include "registrations.h"
#include "registrations_fixture.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qztest;

namespace {

const std::string Mixer = "C:\\Program Files\\qZ 项目\\qzmixer.exe";
const std::string AutorunData = "\"" + Mixer + "\" --startup";
const std::string RunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string RunKey32On64 = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string LayersKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

// The Run key as this 32-bit program sees it in its own registry view.
class AutorunTest : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    static void clean() {
        for (REGSAM view : views()) {
            for (const std::string& key : {RunKey, RunKey32On64}) delete_value(HKEY_LOCAL_MACHINE, key, "qZ Mixer", view);
        }
        delete_value(HKEY_CURRENT_USER, LayersKey, Mixer);
    }
    static std::vector<REGSAM> views() {
        if (running_on_64bit_windows()) return {KEY_WOW64_32KEY, KEY_WOW64_64KEY};
        return {0};
    }
};

TEST_F(AutorunTest, LandsInTheRunKeyOfThe32BitView) {
    ASSERT_EQ(running_on_64bit_windows(), harness_arch() == "win64");
    EXPECT_TRUE(qz::register_mixer_autorun(Mixer));
    EXPECT_TRUE(qz::register_mixer_autorun(Mixer));
    StoredValue expected{true, REG_SZ, text_with_zero(AutorunData)};
    if (harness_arch() == "win64") {
        // The node named in the path is the 32-bit view's own Run key, nothing nested.
        EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, RunKey32On64, "qZ Mixer", KEY_WOW64_64KEY), expected);
        EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, RunKey, "qZ Mixer", KEY_WOW64_32KEY), expected);
        EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, RunKey, "qZ Mixer", KEY_WOW64_64KEY).exists);
        EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Wow6432Node", KEY_WOW64_64KEY));
    } else {
        EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, RunKey, "qZ Mixer"), expected);
    }
    std::vector<std::string> names = value_names(HKEY_LOCAL_MACHINE, RunKey);
    EXPECT_EQ(std::count(names.begin(), names.end(), "qZ Mixer"), 1);
}

TEST_F(AutorunTest, ARefusingRunKeyGivesFalseAndTheLayerIsStillSet) {
    // The Run key of this program's own view (the one the installer reaches on either
    // Windows), made to refuse values.
    const std::string& key = RunKey;
    ScratchKey refusing(HKEY_LOCAL_MACHINE, key);
    ASSERT_TRUE(make_write_refusing_key(HKEY_LOCAL_MACHINE, key));
    EXPECT_FALSE(qz::register_mixer_autorun(Mixer));
    EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, key, "qZ Mixer").exists);
    EXPECT_TRUE(qz::set_mixer_compat_layer(Mixer));
    EXPECT_TRUE(read_value(HKEY_CURRENT_USER, LayersKey, Mixer).exists);
}

TEST_F(AutorunTest, CompatibilityLayerNamedByTheBarePath) {
    EXPECT_TRUE(qz::set_mixer_compat_layer(Mixer));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, LayersKey, Mixer),
              (StoredValue{true, REG_SZ, text_with_zero("~ WIN7RTM")}));
    // Named by the path exactly as given (reading a value ignores letter case, listing does not).
    std::vector<std::string> names = value_names(HKEY_CURRENT_USER, LayersKey);
    EXPECT_EQ(std::count(names.begin(), names.end(), Mixer), 1);
    EXPECT_FALSE(read_value(HKEY_CURRENT_USER, LayersKey, "\"" + Mixer + "\"").exists);
    // The backslashes stay in the name: no key was made from the path.
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, LayersKey + "\\C:"));
}

}  // namespace
