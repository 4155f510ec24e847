// The registration table itself: its size, kinds, group layout and writing order.
#include "plugin_golden.h"
#include "plugin_registrations.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using qz::EntryKind;
using qz::RegistrationEntry;
namespace golden = plugin_golden;

// Plugins key with a trailing backslash, so appending a GUID gives the full value path the table
// stores.
const std::string Plugins = std::string(golden::PluginsKey) + "\\";

// The table's groups, by their number of entries, in writing order.
enum Group { AddonGroup, MixerGroup, Compiled, SetupGroup, SkinGroup, Sdk, Effects, ZeltAgain, HqWire, Presets };
// Entry counts per Group, in the enum's order, summing to 477, the size the first test asserts.
// Compiled holds 140 GUID and name pairs, Sdk 59 pairs, Effects 4 pairs, ZeltAgain 22 single
// entries and Presets 41.
constexpr std::size_t GroupSizes[] = {2, 1, 280, 1, 2, 118, 8, 22, 2, 41};

// Cuts one group out of a fresh copy of the table by skipping the sizes of all earlier groups. For
// Sdk the skip is 2 + 1 + 280 + 1 + 2 = 286, so it returns entries 286 to 403. The table must be
// at least as long as the summed sizes.
std::vector<RegistrationEntry> group(Group which) {
    auto table = qz::plugin_registration_table();
    std::size_t begin = 0;
    for (int g = 0; g < which; ++g) begin += GroupSizes[g];
    return {table.begin() + static_cast<std::ptrdiff_t>(begin),
            table.begin() + static_cast<std::ptrdiff_t>(begin + GroupSizes[which])};
}

std::string text_of(const RegistrationEntry& entry) { return entry.text ? entry.text : "<none>"; }

// (value path, text) of an entry, to compare written sequences.
using Write = std::pair<std::string, std::string>;
Write write_of(const RegistrationEntry& entry) { return {entry.value_path, text_of(entry)}; }

TEST(PluginTable, HoldsFourHundredSeventySevenEntriesOfFourKinds) {
    auto table = qz::plugin_registration_table();
    ASSERT_EQ(table.size(), 477u);
    std::map<EntryKind, int> kinds;
    for (const RegistrationEntry& entry : table) ++kinds[entry.kind];
    // 371 + 64 + 1 + 41 = 477, so no entry has any other kind.
    EXPECT_EQ(kinds[EntryKind::FixedText], 371);
    EXPECT_EQ(kinds[EntryKind::RelativePath], 64);
    EXPECT_EQ(kinds[EntryKind::Integer], 1);
    EXPECT_EQ(kinds[EntryKind::Bytes], 41);
    for (const RegistrationEntry& entry : table) {
        // Relative paths are later joined to the installation folder, so each must start with one
        // of the two source folders.
        if (entry.kind == EntryKind::RelativePath) {
            std::string path = entry.text;
            EXPECT_TRUE(path.rfind("SDK\\", 0) == 0 || path.rfind("ext\\", 0) == 0) << path;
        }
    }
}

TEST(PluginTable, SingleEntriesAroundThePlugins) {
    auto addon = group(AddonGroup);
    EXPECT_EQ(write_of(addon[0]), Write("Software\\qZ\\Addons\\750A0C48-F76C-4afe-9FF9-E139C13D7B38", "qzaddons.qza"));
    EXPECT_EQ(write_of(addon[1]), Write("Software\\qZ\\Addons\\750A0C48-F76C-4afe-9FF9-E139C13D7B38.name", "Marvo Settings"));
    auto mixer = group(MixerGroup);
    EXPECT_EQ(mixer[0].kind, EntryKind::Integer);
    EXPECT_STREQ(mixer[0].value_path, "Software\\qZ\\Mixer\\DefDevice");
    EXPECT_EQ(mixer[0].number, 0);
    EXPECT_EQ(write_of(group(SetupGroup)[0]), Write("Software\\qZ\\Setup\\Version", "5.10.00.3552 - debug"));
    auto skin = group(SkinGroup);
    EXPECT_EQ(write_of(skin[0]), Write("Software\\qZ\\Skins\\1F960575-9DBB-4ea3-9CB0-C69DD31FBB44", "qzskin.qzs"));
    EXPECT_EQ(write_of(skin[1]), Write("Software\\qZ\\Skins\\1F960575-9DBB-4ea3-9CB0-C69DD31FBB44.name", "Aqua Skin"));
    auto hq = group(HqWire);
    EXPECT_EQ(hq[0].kind, EntryKind::RelativePath);
    EXPECT_EQ(write_of(hq[0]), Write(Plugins + golden::HqWire, "ext\\h.tv"));
    EXPECT_EQ(write_of(hq[1]), Write(Plugins + golden::HqWire + ".name", "HQ Wire"));
}

TEST(PluginTable, CompiledPluginsArePairsLibraryByLibrary) {
    auto compiled = group(Compiled);
    std::vector<golden::TargetCount> runs;
    // Each compiled pair is a GUID value holding the library's file name, followed by its ".name"
    // value. Consecutive pairs naming the same library merge into one run, so a library that came
    // back after another would add a run and fail the size check.
    for (std::size_t i = 0; i < compiled.size(); i += 2) {
        const RegistrationEntry& guid = compiled[i];
        const RegistrationEntry& name = compiled[i + 1];
        ASSERT_EQ(guid.kind, EntryKind::FixedText) << i;
        ASSERT_EQ(name.kind, EntryKind::FixedText) << i;
        EXPECT_EQ(std::string(name.value_path), std::string(guid.value_path) + ".name") << i;
        if (runs.empty() || text_of(guid) != runs.back().target) runs.push_back({guid.text, 0});
        ++runs.back().count;
    }
    ASSERT_EQ(runs.size(), golden::LibraryPairs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_STREQ(runs[i].target, golden::LibraryPairs[i].target) << i;
        EXPECT_EQ(runs[i].count, golden::LibraryPairs[i].count) << golden::LibraryPairs[i].target;
    }
    // The first registrations of the plugins that later entries change or rely on.
    auto row = [&](const char* guid) {
        for (std::size_t i = 0; i < compiled.size(); i += 2) {
            // Returns the first matching pair: the compiled registration that later source or zelt
            // entries rewrite.
            if (compiled[i].value_path == Plugins + guid) return std::vector<Write>{write_of(compiled[i]), write_of(compiled[i + 1])};
        }
        return std::vector<Write>{};
    };
    auto pair = [&](const char* guid, const char* target, const char* name) {
        return std::vector<Write>{{Plugins + guid, target}, {Plugins + guid + ".name", name}};
    };
    EXPECT_EQ(row(golden::Gain), pair(golden::Gain, "qzfxpack.qzl", "gain"));
    EXPECT_EQ(row(golden::Arcwave), pair(golden::Arcwave, "qzfxpack.qzl", "Arcwave"));
    EXPECT_EQ(row(golden::Tarvel), pair(golden::Tarvel, "qzfxpack.qzl", "Tarvel"));
    EXPECT_EQ(row(golden::Tremolo), pair(golden::Tremolo, "qzfxpack.qzl", "\x86remolo"));
    EXPECT_EQ(row(golden::Ondeo), pair(golden::Ondeo, "qzfxpack.qzl", "Ondeo"));
    // Mx8 is the last of the 140 pairs, entries 278 and 279, closing the 11插件.qzl run.
    EXPECT_EQ(std::vector<Write>({write_of(compiled[278]), write_of(compiled[279])}),
              pair(golden::Mx8, "11插件.qzl", "Velin:MX8"));
}

TEST(PluginTable, SourcesFollowTheInstallationFolder) {
    auto sdk = group(Sdk);
    // SDK entries also come in pairs: a RelativePath under SdkSources, then a FixedText name at
    // the same path plus ".name".
    for (std::size_t i = 0; i < sdk.size(); i += 2) {
        EXPECT_EQ(sdk[i].kind, EntryKind::RelativePath) << i;
        EXPECT_EQ(std::string(sdk[i].text).rfind(golden::SdkSources, 0), 0u) << text_of(sdk[i]);
        EXPECT_EQ(sdk[i + 1].kind, EntryKind::FixedText) << i;
        EXPECT_EQ(std::string(sdk[i + 1].value_path), std::string(sdk[i].value_path) + ".name") << i;
    }
    // Gain is the second SDK pair. Its compiled registration in qzfxpack.qzl is written earlier,
    // so this pair decides its final value.
    EXPECT_EQ(write_of(sdk[2]), Write(Plugins + golden::Gain, "SDK\\qzfx_qzm120\\tv\\gain.tv"));
    EXPECT_EQ(write_of(sdk[3]), Write(Plugins + golden::Gain + ".name", "gain"));

    auto effects = group(Effects);
    // The four effects in writing order, each a source pair whose name differs from the compiled
    // one registered before. The Arcwave literal is split so that the hex escape stops before the
    // A.
    const std::vector<Write> expected = {
        {Plugins + golden::Ondeo, "ext\\w.tv"},        {Plugins + golden::Ondeo + ".name", "\xA0Ondeo"},
        {Plugins + golden::Arcwave, "ext\\p.tv"},      {Plugins + golden::Arcwave + ".name", "\xA0" "Arcwave"},
        {Plugins + golden::Tarvel, "ext\\s.tv"},       {Plugins + golden::Tarvel + ".name", "\xA0Tarvel"},
        {Plugins + golden::Tremolo, "ext\\t.tv"},      {Plugins + golden::Tremolo + ".name", "\xA0\x86" "remolo"},
    };
    std::vector<Write> written;
    for (const RegistrationEntry& entry : effects) written.push_back(write_of(entry));
    EXPECT_EQ(written, expected);
    for (std::size_t i = 0; i < effects.size(); i += 2) EXPECT_EQ(effects[i].kind, EntryKind::RelativePath);
}

// The zelt rows are written again: row 10 as a pair, row 11's name, rows 1 to 9 as pairs,
// row 11's GUID value last.
TEST(PluginTable, ZeltPluginsAgainInTheirOwnOrder) {
    auto compiled = group(Compiled);
    std::vector<Write> rows;  // GUID value then name, per zelt row
    for (std::size_t i = 0; i < compiled.size(); i += 2) {
        if (text_of(compiled[i]) == "zelt.qzl") {
            rows.push_back(write_of(compiled[i]));
            rows.push_back(write_of(compiled[i + 1]));
        }
    }
    ASSERT_EQ(rows.size(), 22u);
    // Rows are 1-based: row r's GUID value sits at index 2(r - 1) and its name right after it, so
    // row 10 is at indices 18 and 19.
    auto guid = [&](int row) { return rows[static_cast<std::size_t>(2 * (row - 1))]; };
    auto name = [&](int row) { return rows[static_cast<std::size_t>(2 * (row - 1) + 1)]; };
    std::vector<Write> expected = {guid(10), name(10), name(11)};
    for (int row = 1; row <= 9; ++row) {
        expected.push_back(guid(row));
        expected.push_back(name(row));
    }
    expected.push_back(guid(11));
    std::vector<Write> written;
    // Each of the 22 rewrites must be FixedText, like the compiled entries it repeats.
    for (const RegistrationEntry& entry : group(ZeltAgain)) {
        EXPECT_EQ(entry.kind, EntryKind::FixedText);
        written.push_back(write_of(entry));
    }
    EXPECT_EQ(written, expected);
}

TEST(PluginTable, PresetsInTheirOrder) {
    auto presets = group(Presets);
    ASSERT_EQ(presets.size(), golden::Presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const golden::Preset& want = golden::Presets[i];
        EXPECT_EQ(presets[i].kind, EntryKind::Bytes) << i;
        // The table spells the root SOFTWARE where PluginsKey spells Software. Registry key names
        // ignore case, so both name the same key, but this check compares against the table's own
        // spelling.
        EXPECT_EQ(std::string(presets[i].value_path),
                  std::string("SOFTWARE\\qZ\\Plugins\\") + want.guid + "\\" + want.name) << i;
        // Four bytes per word, so a seven-word Arcwave preset is 28 bytes. The byte values
        // themselves are checked by the registration test.
        EXPECT_EQ(presets[i].bytes.size(), 4 * want.words.size()) << i;
    }
}

}  // namespace
