/*
 * Static tables behind extension_keys and file_associations: eight extensions each name a ProgID,
 * and each of the eight ProgIDs lists its description, default verb and verbs. The spans point at
 * these file-scope arrays, so they stay valid for the whole run.
 */
#include "association_table.h"

namespace qz {

namespace {

// Each prog_id here needs an entry in FileAssociations, or associated_command_line finds no
// command for that extension.
const ExtensionKey ExtensionKeys[] = {
    {".tv", "qZToviSource"},
    {".qz", "qZSettings"},
    {".qza", "qZAddOn"},
    {".qzl", "qZFXLibrary"},
    {".qzp", "qZPluginPresets"},
    {".qzs", "qZSkinFile"},
    {".qzsfc", "qZSoundFontCollection"},
    {".rifx", "qZRifxBinary"},
};

const ShellVerb AddOnVerbs[] = {{"Register", "--register-qza"}};
const ShellVerb ToviSourceVerbs[] = {{"Edit", "--edit-tovi"}, {"Register", "--register-tovi"}};
const ShellVerb FXLibraryVerbs[] = {{"Register", "--register-qzl"}};
const ShellVerb PluginPresetsVerbs[] = {{"Import Preset", "--import-preset"}};
// The default verb Register is second here: a list's order sets only the writing order, not which
// verb is the default.
const ShellVerb RifxBinaryVerbs[] = {{"Open in qZ Editor", "--edit-rifx"},
                                     {"Register", "--register-rifx"}};
const ShellVerb SettingsVerbs[] = {{"Restore", "--load-settings"}};
const ShellVerb SkinFileVerbs[] = {{"Register", "--register-skin"}};
const ShellVerb SoundFontCollectionVerbs[] = {{"Load", "--sfc"}};

// Each default_verb equals one verb name in its list; associated_command_line finds the command by
// that name and gives the empty text when none matches.
const FileAssociation FileAssociations[] = {
    {"qZAddOn", "qZ Add-On", "Register", AddOnVerbs},
    {"qZToviSource", "qZ Tovi Source file", "Register", ToviSourceVerbs},
    {"qZFXLibrary", "qZ DSP Effects Library", "Register", FXLibraryVerbs},
    {"qZPluginPresets", "qZ Plugin Presets", "Import Preset", PluginPresetsVerbs},
    {"qZRifxBinary", "qZ RIFX Binary file", "Register", RifxBinaryVerbs},
    {"qZSettings", "qZ Settings file", "Restore", SettingsVerbs},
    {"qZSkinFile", "qZ Skin File", "Register", SkinFileVerbs},
    {"qZSoundFontCollection", "qZ SoundFont Collection", "Load", SoundFontCollectionVerbs},
};

}  // namespace

std::span<const ExtensionKey> extension_keys() { return ExtensionKeys; }
std::span<const FileAssociation> file_associations() { return FileAssociations; }

}  // namespace qz
