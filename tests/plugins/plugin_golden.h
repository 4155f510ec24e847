// What the plugin registrations must leave, written out here by hand: the GUIDs, targets,
// display names and preset words that the catalogue fixes, and the counts it must respect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plugin_golden {

// Registry paths below HKEY_CURRENT_USER, as the tests open them. The five keys under the family
// key are the only subkeys a registration leaves there, which the add-on test checks by listing
// them.
constexpr const char* FamilyKey = "Software\\qZ";
constexpr const char* PluginsKey = "Software\\qZ\\Plugins";
constexpr const char* AddonsKey = "Software\\qZ\\Addons";
constexpr const char* SkinsKey = "Software\\qZ\\Skins";
constexpr const char* MixerKey = "Software\\qZ\\Mixer";
constexpr const char* SetupKey = "Software\\qZ\\Setup";

// An installation folder with blanks, as the installer passes it: with its backslash.
constexpr const char* InstallFolder = "C:\\Program Files (x86)\\qZ Project\\";
// Prefix of every SDK source target, relative to the installation folder. target_class recognises
// the folder joined with it, and the table test checks that each SDK entry starts with it.
constexpr const char* SdkSources = "SDK\\qzfx_qzm120\\tv\\";

// Each GUID text is kept exactly as the catalogue spells it, letter case included, because the
// tests compare value names byte for byte and count the letter cases.
constexpr const char* Addon = "750A0C48-F76C-4afe-9FF9-E139C13D7B38";
constexpr const char* Skin = "1F960575-9DBB-4ea3-9CB0-C69DD31FBB44";
constexpr const char* Gain = "79b68b0b-cd7e-4856-ba97-31189a6ae8e9";
constexpr const char* Arcwave = "D8DC1380-1122-8904-960F-44E461F818D0";
constexpr const char* Tarvel = "84B75746-50A1-47df-B100-17AB91BD4606";
constexpr const char* Tremolo = "C27CE4A1-2717-48C1-AF56-E6C0737B3361";
constexpr const char* Ondeo = "7013B431-AFE1-40b3-AA3F-B49AB0877FBE";
constexpr const char* Mx8 = "1175058b-a0df-4960-bdfb-0d4d2b3fd750";
constexpr const char* HqWire = "14F16F10-11CC-40B6-A06F-1B330024ED22";

// A plugin's registration after the whole table has been written. `target_in_folder` means the
// target is the installation folder followed by `target`.
struct FinalRegistration {
    // Value name under the plugins key. The display name sits in the value of the same name
    // followed by ".name".
    const char* guid;
    // False only for a plugin whose final target is a compiled library's bare file name, as for
    // Mx8.
    bool target_in_folder;
    // Relative to the installation folder when target_in_folder holds, otherwise compared
    // verbatim.
    std::string target;
    std::string name;  // GBK bytes
};
// Gain and the four effects are first registered with qzfxpack.qzl and then written again by
// source entries, so the later write decides what stays. Gain ends on its SDK source, and the
// effects end on their ext sources with the source names. Mx8 keeps its compiled target, and
// HqWire has only its source entry. The Arcwave name literal is split because a hex escape takes
// every following hex digit, so writing \xA0 directly before Arcwave would swallow the A.
inline const std::vector<FinalRegistration> QuotedFinalRegistrations = {
    {Gain, true, "SDK\\qzfx_qzm120\\tv\\gain.tv", "gain"},
    {Ondeo, true, "ext\\w.tv", "\xA0Ondeo"},
    {Arcwave, true, "ext\\p.tv", "\xA0" "Arcwave"},
    {Tarvel, true, "ext\\s.tv", "\xA0Tarvel"},
    {Tremolo, true, "ext\\t.tv", "\xA0\x86" "remolo"},
    {Mx8, false, "11插件.qzl", "Velin:MX8"},
    {HqWire, true, "ext\\h.tv", "HQ Wire"},
};

// Targets of the 199 plugins; the sources count by folder.
struct TargetCount {
    const char* target;
    int count;
};
// Class label that the registration test gives every target under the installation folder's SDK
// sources. Those file names differ per plugin, so only their number is fixed.
constexpr const char* SdkTarget = "<SDK source>";
// Class label for every target under the folder's ext sources, counted the same way as SdkTarget.
constexpr const char* ExtTarget = "<ext source>";
// Counts of final targets, summing to 199, one per plugin. qzfxpack.qzl registers 81 plugins in
// LibraryPairs but keeps only 76, because Gain moves to its SDK source and Arcwave, Tarvel,
// Tremolo and Ondeo move to ext sources. The 59 SDK targets are the 118 SDK entries taken in
// pairs. The 5 ext targets are the four effects and HqWire. LibraryPairs sums to 140 pairs, the
// 280 compiled entries.
inline const std::vector<TargetCount> TargetCounts = {
    {"qzfxpack.qzl", 76}, {SdkTarget, 59},        {"qzfxlib.qzl", 29},      {"zelt.qzl", 11},
    {"11插件.qzl", 11},    {ExtTarget, 5},         {"qzm120.qzl", 1},        {"qzfxrouter.qzl", 1},
    {"qzfxmixy82.qzl", 1}, {"qzfxmixy42.qzl", 1},  {"qzfxloudness.qzl", 1},  {"qzefxtube.qzl", 1},
    {"qzefxreverb.qzl", 1}, {"qzdynamica.qzl", 1},
};

// The compiled libraries in writing order, with the number of plugins each registers.
inline const std::vector<TargetCount> LibraryPairs = {
    {"qzfxlib.qzl", 29},    {"qzefxtube.qzl", 1},  {"qzefxreverb.qzl", 1}, {"qzfxpack.qzl", 81},
    {"qzdynamica.qzl", 1},  {"qzfxmixy42.qzl", 1}, {"qzfxmixy82.qzl", 1},  {"qzfxloudness.qzl", 1},
    {"qzfxrouter.qzl", 1},  {"zelt.qzl", 11},      {"qzm120.qzl", 1},      {"11插件.qzl", 11},
};

// A factory preset: the plugin, the value name and its words.
struct Preset {
    // Plugin whose subkey under the plugins key holds this preset.
    const char* guid;
    // Value name inside that subkey. Different plugins reuse the same letters, so a name is unique
    // only together with its GUID.
    const char* name;
    // Each word is stored as its dword_bytes in order, so the REG_BINARY value is four bytes per
    // word.
    std::vector<std::uint32_t> words;
};
// Listed in the order in which the table writes its 41 preset entries, which the table test checks
// position by position. Ondeo and Tarvel presets have five words, Tremolo's have four and
// Arcwave's seven.
inline const std::vector<Preset> Presets = {
    {Ondeo, "A", {0x4ccccccc, 0x28f5c28f, 0x19999999, 0x4ccccccc, 0x4ccccccc}},
    {Ondeo, "B", {0x0a3d70a4, 0x7fffffff, 0x40000000, 0x66666666, 0x5851eb84}},
    {Ondeo, "C", {0x7fffffff, 0x06666666, 0x547ae147, 0x66666666, 0x7fffffff}},
    {Ondeo, "D", {0x7fffffff, 0x08f5c28f, 0x7fffffff, 0x0f5c28f6, 0x7fffffff}},
    {Ondeo, "E", {0x40000000, 0x13333333, 0x028f5c29, 0x0f5c28f6, 0x7fffffff}},
    {Ondeo, "F", {0x06666666, 0x33333333, 0x7fffffff, 0x19999999, 0x7fffffff}},
    {Ondeo, "G", {0x0ccccccd, 0x547ae147, 0x2a3d70a4, 0x19999999, 0x7fffffff}},
    {Ondeo, "H", {0x0a3d70a4, 0x7fffffff, 0x7fffffff, 0x2a3d70a4, 0x7fffffff}},
    {Tarvel, "A", {0x00000000, 0x33333333, 0x0ccccccd, 0x19999999, 0x4ccccccc}},
    {Tarvel, "B", {0x26666666, 0x4ccccccc, 0x03d70a3d, 0x00000000, 0x00000000}},
    {Tarvel, "C", {0x33333333, 0x00000000, 0x06666666, 0x7fffffff, 0x0147ae14}},
    {Tarvel, "D", {0x051eb852, 0x73333332, 0x03d70a3d, 0x7fffffff, 0x40000000}},
    {Tarvel, "E", {0x00000000, 0x4e147ae1, 0x2f5c28f5, 0x00000000, 0x4ccccccc}},
    {Tarvel, "F", {0x40000000, 0x19999999, 0x0e147ae1, 0x00000000, 0x00000000}},
    {Tarvel, "G", {0x2a3d70a4, 0x40000000, 0x051eb852, 0x19999999, 0x00000000}},
    {Tarvel, "H", {0x7fffffff, 0x00000000, 0x03d70a3d, 0x7fffffff, 0x00000000}},
    {Tremolo, "A", {0x5fffffff, 0x26666666, 0x4147ae14, 0x20000000}},
    {Tremolo, "B", {0x7fffffff, 0x06666666, 0x00000000, 0x7fffffff}},
    {Tremolo, "C", {0x20000000, 0x7fffffff, 0x00000000, 0x7fffffff}},
    {Tremolo, "E", {0x7fffffff, 0x570a3d70, 0x7fffffff, 0x00000000}},
    {Tremolo, "F", {0x2a3d70a4, 0x4ccccccc, 0x19999999, 0x40000000}},
    {Tremolo, "G", {0x5fffffff, 0x35c28f5c, 0x4f5c28f5, 0x00000000}},
    {Tremolo, "H", {0x7fffffff, 0x66666666, 0x00000000, 0x28f5c28f}},
    {Tremolo, "I", {0x40000000, 0x19999999, 0x00000000, 0x13333333}},
    {Tremolo, "J", {0x19999999, 0x2a3d70a4, 0x00000000, 0x7fffffff}},
    {Tremolo, "K", {0x75c28f5b, 0x55c28f5b, 0x55c28f5b, 0x33333333}},
    {Arcwave, "A", {0x59999999, 0x5fffffff, 0x00000000, 0x27ae147b, 0x547ae147, 0x0f5c28f6, 0x08f5c28f}},
    {Arcwave, "B", {0x4ccccccc, 0x7fffffff, 0x2a3d70a4, 0x06666666, 0x4ccccccc, 0x20000000, 0x547ae147}},
    {Arcwave, "C", {0x66666666, 0x66666666, 0x00000000, 0x028f5c29, 0x40000000, 0x40000000, 0x40000000}},
    {Arcwave, "D", {0x7fffffff, 0x06666666, 0x770a3d70, 0x0147ae14, 0x40000000, 0x7fffffff, 0x19999999}},
    {Arcwave, "E", {0x66666666, 0x2e147ae1, 0x3d70a3d7, 0x2147ae14, 0x43d70a3d, 0x1d70a3d7, 0x00000000}},
    {Arcwave, "F", {0x5fffffff, 0x7fffffff, 0x00000000, 0x03d70a3d, 0x68f5c28f, 0x0f5c28f6, 0x19999999}},
    {Arcwave, "G", {0x66666666, 0x40000000, 0x00000000, 0x0b851eb8, 0x33333333, 0x2a3d70a4, 0x147ae148}},
    {Arcwave, "H", {0x4a3d70a3, 0x66666666, 0x2a3d70a4, 0x1851eb85, 0x35c28f5c, 0x2a3d70a4, 0x2a3d70a4}},
    {Arcwave, "I", {0x7fffffff, 0x0ccccccd, 0x66666666, 0x19999999, 0x4ccccccc, 0x19999999, 0x0f5c28f6}},
    {Arcwave, "J", {0x628f5c28, 0x7fffffff, 0x20000000, 0x08f5c28f, 0x628f5c28, 0x170a3d70, 0x547ae147}},
    {Arcwave, "K", {0x628f5c28, 0x2a3d70a4, 0x5ae147ad, 0x4a3d70a3, 0x4f5c28f5, 0x11eb851f, 0x03d70a3d}},
    {Arcwave, "L", {0x46666666, 0x2a3d70a4, 0x75c28f5b, 0x0147ae14, 0x628f5c28, 0x1c28f5c2, 0x051eb852}},
    {Arcwave, "M", {0x59999999, 0x7fffffff, 0x00000000, 0x0f5c28f6, 0x30a3d70a, 0x547ae147, 0x07ae147b}},
    {Arcwave, "N", {0x59999999, 0x20000000, 0x40000000, 0x35c28f5c, 0x5fffffff, 0x40000000, 0x00000000}},
    {Arcwave, "And... The Bubbles!", {0x66666666, 0x03d70a3d, 0x7851eb84, 0x47ae147a, 0x4f5c28f5, 0x33333333, 0x06666666}},
};

}  // namespace plugin_golden
