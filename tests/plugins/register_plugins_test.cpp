// register_plugins writes the catalogue into the current user's tree; the tests look at the
// registry it leaves, byte for byte.
#include "plugin_golden.h"
#include "plugin_registrations.h"
#include "plugin_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace qztest;
using namespace plugin_test;
namespace golden = plugin_golden;

// Ends in a backslash, so joining it to a relative source path gives exactly one separator.
const std::string Folder = golden::InstallFolder;

class RegisterPlugins : public ::testing::Test {
protected:
    // Every test writes and reads under this family key of the current user, held by the fixture
    // for the test's life.
    ScratchKey family_{HKEY_CURRENT_USER, golden::FamilyKey};
};

// The plugins key split into GUID values and their ".name" values.
struct PluginValues {
    std::map<std::string, StoredValue> targets;
    std::map<std::string, StoredValue> names;
};
PluginValues plugin_values() {
    PluginValues result;
    const std::string suffix = ".name";
    for (auto& [name, value] : values_of(HKEY_CURRENT_USER, golden::PluginsKey)) {
        // A value named exactly ".name" fails the longer-than check and is kept as a target. Only
        // the plugins key's own values are read, so preset subkeys are not mixed in.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            result.names[name.substr(0, name.size() - suffix.size())] = value;
        } else {
            result.targets[name] = value;
        }
    }
    return result;
}

// Collapses every SDK or ext source target to its class label so that per-plugin file names count
// together, while compiled targets stay as bare library names. For example, Folder followed by
// SDK\qzfx_qzm120\tv\gain.tv gives SdkTarget.
std::string target_class(const std::string& target) {
    if (target.rfind(Folder + golden::SdkSources, 0) == 0) return golden::SdkTarget;
    if (target.rfind(Folder + "ext\\", 0) == 0) return golden::ExtTarget;
    return target;
}

// Concatenates each word's dword_bytes in order, giving the REG_BINARY data a preset should hold.
Bytes preset_bytes(const std::vector<std::uint32_t>& words) {
    Bytes bytes;
    for (std::uint32_t word : words) {
        Bytes b = dword_bytes(word);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

TEST_F(RegisterPlugins, OneHundredNinetyNinePluginsEachWithItsName) {
    qz::register_plugins(Folder);
    PluginValues plugins = plugin_values();
    // 199 plugins although the table writes 204 GUID pairs: five GUIDs are written twice, and the
    // second write replaces the first value.
    ASSERT_EQ(plugins.targets.size(), 199u);
    ASSERT_EQ(plugins.names.size(), 199u);
    for (auto& [guid, target] : plugins.targets) {
        EXPECT_TRUE(guid_form(guid)) << guid;
        EXPECT_FALSE(stored_text(target).empty()) << guid << " is no text with its zero";
        ASSERT_TRUE(plugins.names.count(guid)) << guid << " has no name";
        EXPECT_FALSE(stored_text(plugins.names[guid]).empty()) << guid;
    }

    std::map<std::string, int> targets;
    // Comparing whole maps also fails on any class missing from TargetCounts.
    for (auto& [guid, target] : plugins.targets) ++targets[target_class(stored_text(target))];
    std::map<std::string, int> expected;
    for (const golden::TargetCount& count : golden::TargetCounts) expected[count.target] = count.count;
    EXPECT_EQ(targets, expected);
}

TEST_F(RegisterPlugins, QuotedPluginsEndWhereTheirLastRegistrationPutsThem) {
    qz::register_plugins(Folder);
    for (const golden::FinalRegistration& want : golden::QuotedFinalRegistrations) {
        // In-folder targets are compared as the full path built from Folder.
        std::string target = want.target_in_folder ? Folder + want.target : want.target;
        EXPECT_EQ(read_value(HKEY_CURRENT_USER, golden::PluginsKey, want.guid),
                  (StoredValue{true, REG_SZ, text_with_zero(target)})) << want.guid;
        EXPECT_EQ(read_value(HKEY_CURRENT_USER, golden::PluginsKey, std::string(want.guid) + ".name"),
                  (StoredValue{true, REG_SZ, text_with_zero(want.name)})) << want.guid;
    }
    // One backslash between the folder and the source path.
    EXPECT_EQ(stored_text(read_value(HKEY_CURRENT_USER, golden::PluginsKey, golden::HqWire)),
              "C:\\Program Files (x86)\\qZ Project\\ext\\h.tv");
}

TEST_F(RegisterPlugins, AddonSkinMixerAndSetup) {
    qz::register_plugins(Folder);
    const std::string addon = golden::Addon;
    const std::string skin = golden::Skin;
    // Whole-map equality: each of these keys must hold exactly these values and nothing more.
    EXPECT_EQ(values_of(HKEY_CURRENT_USER, golden::AddonsKey),
              (Values{{addon, {true, REG_SZ, text_with_zero("qzaddons.qza")}},
                      {addon + ".name", {true, REG_SZ, text_with_zero("Marvo Settings")}}}));
    EXPECT_EQ(values_of(HKEY_CURRENT_USER, golden::SkinsKey),
              (Values{{skin, {true, REG_SZ, text_with_zero("qzskin.qzs")}},
                      {skin + ".name", {true, REG_SZ, text_with_zero("Aqua Skin")}}}));
    EXPECT_EQ(values_of(HKEY_CURRENT_USER, golden::MixerKey),
              (Values{{"DefDevice", {true, REG_DWORD, dword_bytes(0)}}}));
    EXPECT_EQ(values_of(HKEY_CURRENT_USER, golden::SetupKey),
              (Values{{"Version", {true, REG_SZ, text_with_zero("5.10.00.3552 - debug")}}}));
    // Subkey order is not relied on, hence the sort. Exactly five subkeys must stay under the
    // family key.
    std::vector<std::string> keys = subkey_names(HKEY_CURRENT_USER, golden::FamilyKey);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Addons", "Mixer", "Plugins", "Setup", "Skins"}));
}

TEST_F(RegisterPlugins, GuidLetterCasesAndOneSharedDisplayName) {
    qz::register_plugins(Folder);
    PluginValues plugins = plugin_values();
    std::vector<std::string> guids;
    for (auto& [guid, target] : plugins.targets) guids.push_back(guid);
    // The add-on's and the skin's values as written beside their ".name" values.
    for (const char* key : {golden::AddonsKey, golden::SkinsKey}) {
        for (const std::string& name : value_names(HKEY_CURRENT_USER, key)) {
            // Skips the ".name" values, since a GUID text has no dot.
            if (name.find('.') == std::string::npos) guids.push_back(name);
        }
    }
    // The 199 plugin GUIDs plus the add-on's and the skin's.
    ASSERT_EQ(guids.size(), 201u);
    std::map<LetterCase, int> cases;
    std::set<std::string> folded;
    for (const std::string& guid : guids) {
        ASSERT_TRUE(guid_form(guid)) << guid;
        ++cases[letter_case(guid)];
        std::string lower = guid;
        // Counting distinct lower-cased texts shows that no two GUIDs differ only in letter case.
        // This matters because the registry ignores case in value names, so two such GUIDs would
        // share one value.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        folded.insert(lower);
    }
    EXPECT_EQ(folded.size(), 201u);
    // 167 + 20 + 14 = 201, so every GUID has one of the three spellings.
    EXPECT_EQ(cases[LetterCase::Lower], 167);
    EXPECT_EQ(cases[LetterCase::Upper], 20);
    EXPECT_EQ(cases[LetterCase::UpperWithLowerThirdGroup], 14);
    EXPECT_EQ(cases[LetterCase::Mixed], 0);

    // Exactly one display name is carried by two plugins, both compiled.
    std::map<std::string, std::vector<std::string>> by_name;
    for (auto& [guid, name] : plugins.names) by_name[stored_text(name)].push_back(guid);
    int shared = 0;
    for (auto& [name, carriers] : by_name) {
        if (carriers.size() < 2) continue;
        ++shared;
        EXPECT_EQ(carriers.size(), 2u) << name;
        for (const std::string& guid : carriers) {
            std::string target = stored_text(plugins.targets[guid]);
            // Compiled targets are bare library names, while source targets carry the folder and
            // therefore a backslash.
            EXPECT_EQ(target.find('\\'), std::string::npos) << name << " is carried by a source";
        }
    }
    EXPECT_EQ(shared, 1);
}

TEST_F(RegisterPlugins, FactoryPresetsUnderTheirPluginKeys) {
    qz::register_plugins(Folder);
    // Only the four effects get a subkey, the one holding their presets. The sort removes any
    // dependence on subkey order.
    std::vector<std::string> keys = subkey_names(HKEY_CURRENT_USER, golden::PluginsKey);
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> effects = {golden::Ondeo, golden::Tarvel, golden::Tremolo, golden::Arcwave};
    std::sort(effects.begin(), effects.end());
    EXPECT_EQ(keys, effects);

    // Builds, per GUID, the values its preset subkey must hold.
    std::map<std::string, Values> expected;
    for (const golden::Preset& preset : golden::Presets) {
        expected[preset.guid][preset.name] = {true, REG_BINARY, preset_bytes(preset.words)};
    }
    // 41 presets in all.
    const std::map<std::string, std::size_t> counts = {
        {golden::Ondeo, 8}, {golden::Tarvel, 8}, {golden::Tremolo, 10}, {golden::Arcwave, 15}};
    for (auto& [guid, values] : expected) {
        Values stored = values_of(HKEY_CURRENT_USER, std::string(golden::PluginsKey) + "\\" + guid);
        // Checks the number of values too, so no extra value may stay in the subkey.
        EXPECT_EQ(stored.size(), counts.at(guid)) << guid;
        EXPECT_TRUE(same_values(stored, values)) << guid;
        // The plugin's own value stands beside its preset key.
        EXPECT_TRUE(read_value(HKEY_CURRENT_USER, golden::PluginsKey, guid).exists) << guid;
    }
}

TEST_F(RegisterPlugins, OtherValuesStayAndWritingAgainChangesNothing) {
    const std::string plugins = golden::PluginsKey;
    const std::string arcwave_presets = plugins + "\\" + golden::Arcwave;
    // Seeds values before the first run: a GUID the catalogue lacks, Gain with the wrong type, an
    // extra Arcwave preset and an extra mixer value. All of them except Gain must survive.
    ASSERT_TRUE(write_text(HKEY_CURRENT_USER, plugins, "11111111-2222-3333-4444-555555555555", "old.qzl"));
    ASSERT_TRUE(write_value(HKEY_CURRENT_USER, plugins, golden::Gain, REG_DWORD, dword_bytes(7)));
    ASSERT_TRUE(write_value(HKEY_CURRENT_USER, arcwave_presets, "Mine", REG_BINARY, {1, 2, 3}));
    ASSERT_TRUE(write_value(HKEY_CURRENT_USER, golden::MixerKey, "Other", REG_DWORD, dword_bytes(7)));

    qz::register_plugins(Folder);
    // A snapshot after one run. A second run must leave every value in the tree as it was.
    Values first = snapshot_tree(HKEY_CURRENT_USER, golden::FamilyKey);
    qz::register_plugins(Folder);
    EXPECT_TRUE(same_values(snapshot_tree(HKEY_CURRENT_USER, golden::FamilyKey), first));

    EXPECT_EQ(read_value(HKEY_CURRENT_USER, plugins, "11111111-2222-3333-4444-555555555555"),
              (StoredValue{true, REG_SZ, text_with_zero("old.qzl")}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, arcwave_presets, "Mine"), (StoredValue{true, REG_BINARY, {1, 2, 3}}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, golden::MixerKey, "Other"), (StoredValue{true, REG_DWORD, dword_bytes(7)}));
    // Arcwave's 15 presets plus the seeded "Mine".
    EXPECT_EQ(values_of(HKEY_CURRENT_USER, arcwave_presets).size(), 16u);
    // A value of a table name is replaced whatever its type was.
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, plugins, golden::Gain),
              (StoredValue{true, REG_SZ, text_with_zero(Folder + "SDK\\qzfx_qzm120\\tv\\gain.tv")}));
    // The 199 plugins plus the seeded foreign GUID.
    EXPECT_EQ(plugin_values().targets.size(), 200u);
}

// A key that cannot be created (its parent is volatile, it would not be) refuses its write;
// every later entry is written all the same.
TEST_F(RegisterPlugins, ARefusedWriteDoesNotStopTheRest) {
    // A volatile key can hold values but cannot take a non-volatile child. These keys exist before
    // the run, so it can write into them, while Mixer, left out, would have to be created under
    // the volatile family key and is refused.
    auto volatile_key = [](const std::string& path) { return create_key(HKEY_CURRENT_USER, path, REG_OPTION_VOLATILE); };
    ASSERT_TRUE(volatile_key(golden::FamilyKey));
    for (const char* key : {golden::AddonsKey, golden::PluginsKey, golden::SetupKey, golden::SkinsKey}) {
        ASSERT_TRUE(volatile_key(key)) << key;
    }
    // The preset subkeys are made volatile too, since creating them under the volatile plugins key
    // would otherwise be refused as well.
    for (const char* guid : {golden::Ondeo, golden::Tarvel, golden::Tremolo, golden::Arcwave}) {
        ASSERT_TRUE(volatile_key(std::string(golden::PluginsKey) + "\\" + guid)) << guid;
    }
    qz::RegKey probe;
    // Confirms the refusal before relying on it.
    ASSERT_NE(RegCreateKeyA(HKEY_CURRENT_USER, golden::MixerKey, probe.put()), ERROR_SUCCESS)
        << "the volatile parent should refuse a lasting key";

    qz::register_plugins(Folder);

    // Mixer is the only refused write. Every entry after it in the table, from Setup through the
    // plugins to the presets, is still written.
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, golden::MixerKey));
    EXPECT_EQ(plugin_values().targets.size(), 199u);
    EXPECT_EQ(stored_text(read_value(HKEY_CURRENT_USER, golden::SetupKey, "Version")), "5.10.00.3552 - debug");
    EXPECT_EQ(stored_text(read_value(HKEY_CURRENT_USER, golden::PluginsKey, std::string(golden::HqWire) + ".name")), "HQ Wire");
    // The last preset is the table's final entry, so its bytes show that writing reached the end.
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, std::string(golden::PluginsKey) + "\\" + golden::Arcwave, "And... The Bubbles!").data,
              preset_bytes(golden::Presets.back().words));
}

}  // namespace
