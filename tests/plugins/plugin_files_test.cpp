// The payload's plugin files (made at build time from the same catalogue as the table) declare
// exactly what register_plugins registers: each library's guid and name lines, each Tovi
// source's guid, name and control lines.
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

// The install folder the tests register under; source targets are this folder followed by their
// relative path.
const std::string Folder = golden::InstallFolder;

// The build's plugin files: the list and the tree lie beside the programs' folder.
std::string payload_folder() { return program_folder() + "\\..\\payload"; }

// One file of the list: its archive path in GBK with "/", and its declarations.
struct Declaration {
    // A guid line and a name line paired up within one file.
    std::string guid;
    std::string name;
};
struct PluginFile {
    std::string archive_path;
    std::vector<Declaration> plugins;
    // The control lines of the whole file, not of one declaration.
    std::vector<std::string> controls;
};

// The quoted text of a line `<word> "<text>";`, or false when the line is not one.
bool quoted_line(const std::string& line, const std::string& word, std::string& text) {
    std::string head = word + " \"";
    // A line matches only if it starts with `word "` and ends with `";`; the length check keeps
    // the two parts from overlapping, so `guid "";` yields empty text while `guid ";` does not
    // match.
    if (line.rfind(head, 0) != 0 || line.size() < head.size() + 2 || line.compare(line.size() - 2, 2, "\";") != 0) {
        return false;
    }
    text = line.substr(head.size(), line.size() - head.size() - 2);
    return true;
}

std::vector<std::string> lines_of(const Bytes& content) {
    std::vector<std::string> lines;
    std::string line;
    for (std::uint8_t byte : content) {
        if (byte == '\n') {
            // A CR before the LF is dropped, so files with CRLF or LF line ends give the same
            // lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(byte));
        }
    }
    // Empty lines inside the text are kept, but a text ending in a newline gives no empty last
    // line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

PluginFile read_plugin_file(const std::string& archive_path) {
    PluginFile file{archive_path, {}, {}};
    std::string path = payload_folder() + "\\plugin-files\\" + archive_path;
    std::replace(path.begin(), path.end(), '/', '\\');
    Bytes content = read_file(path);
    EXPECT_FALSE(content.empty()) << archive_path;
    for (const std::string& line : lines_of(content)) {
        std::string text;
        if (quoted_line(line, "guid", text)) {
            // A guid starts a new declaration unless the last one still lacks a guid, and a name
            // works the same way, so the lines pair up in either order: guid A, name X, guid B,
            // name Y gives {A, X} and {B, Y}.
            if (file.plugins.empty() || !file.plugins.back().guid.empty()) file.plugins.push_back({});
            file.plugins.back().guid = text;
        } else if (quoted_line(line, "name", text)) {
            if (file.plugins.empty() || !file.plugins.back().name.empty()) file.plugins.push_back({});
            file.plugins.back().name = text;
        } else if (quoted_line(line, "control", text)) {
            file.controls.push_back(text);
        }
    }
    return file;
}

std::vector<PluginFile> plugin_files() {
    std::vector<PluginFile> files;
    for (const std::string& line : lines_of(read_file(payload_folder() + "\\plugin-files.list"))) {
        // The list is written in UTF-8; converting to GBK makes the paths compare equal to the
        // archive's names.
        files.push_back(read_plugin_file(utf8_to_gbk(line)));
    }
    return files;
}

// True for a path that ends in ".tv" and has at least one character before it.
bool is_source(const PluginFile& file) { return file.archive_path.size() > 3 && file.archive_path.substr(file.archive_path.size() - 3) == ".tv"; }

class PluginFiles : public ::testing::Test {
protected:
    ScratchKey family_{HKEY_CURRENT_USER, golden::FamilyKey};
    std::vector<PluginFile> files_ = plugin_files();
};

TEST_F(PluginFiles, TwelveLibrariesThenTheSdkSourcesThenExt) {
    ASSERT_EQ(files_.size(), 76u);
    for (std::size_t i = 0; i < golden::LibraryPairs.size(); ++i) {
        EXPECT_EQ(files_[i].archive_path, golden::LibraryPairs[i].target) << i;
        EXPECT_EQ(files_[i].plugins.size(), static_cast<std::size_t>(golden::LibraryPairs[i].count))
            << golden::LibraryPairs[i].target;
    }
    std::set<std::string> sdk;
    // These indices assume the library list has twelve entries: 59 SDK sources at 12 to 70, then
    // the ext files from 71 on.
    for (std::size_t i = 12; i < 71; ++i) {
        EXPECT_EQ(files_[i].archive_path.rfind("SDK/qzfx_qzm120/tv/", 0), 0u) << files_[i].archive_path;
        EXPECT_TRUE(is_source(files_[i])) << files_[i].archive_path;
        sdk.insert(files_[i].archive_path);
    }
    // A set, so the 59 SDK paths must also be distinct.
    EXPECT_EQ(sdk.size(), 59u);
    std::vector<std::string> ext;
    for (std::size_t i = 71; i < files_.size(); ++i) ext.push_back(files_[i].archive_path);
    EXPECT_EQ(ext, (std::vector<std::string>{"ext/w.tv", "ext/p.tv", "ext/s.tv", "ext/t.tv", "ext/h.tv"}));
    for (const PluginFile& file : files_) {
        if (is_source(file)) {
            EXPECT_EQ(file.plugins.size(), 1u) << file.archive_path;
        }
        for (const Declaration& plugin : file.plugins) {
            EXPECT_TRUE(guid_form(plugin.guid)) << file.archive_path;
            EXPECT_FALSE(plugin.name.empty()) << file.archive_path;
        }
    }
}

TEST_F(PluginFiles, EffectSourcesDeclareOneControlPerPresetWord) {
    const std::map<std::string, std::pair<const char*, std::size_t>> effects = {
        {"ext/w.tv", {golden::Ondeo, 5}},
        {"ext/p.tv", {golden::Arcwave, 7}},
        {"ext/s.tv", {golden::Tarvel, 5}},
        {"ext/t.tv", {golden::Tremolo, 4}},
    };
    // The table is registered first, so the preset values below come from register_plugins.
    qz::register_plugins(Folder);
    for (const PluginFile& file : files_) {
        auto effect = effects.find(file.archive_path);
        if (effect == effects.end()) continue;
        auto [guid, controls] = effect->second;
        ASSERT_EQ(file.plugins.size(), 1u);
        EXPECT_EQ(file.plugins[0].guid, guid);
        EXPECT_EQ(file.controls.size(), controls) << file.archive_path;
        std::string key = std::string(golden::PluginsKey) + "\\" + guid;
        for (const std::string& preset : value_names(HKEY_CURRENT_USER, key)) {
            // Each preset holds four bytes per control: Arcwave's seven controls give 28 bytes.
            EXPECT_EQ(read_value(HKEY_CURRENT_USER, key, preset).data.size(), 4 * controls) << file.archive_path << " " << preset;
        }
    }
}

// What each file declares is what the registry holds after the table: a compiled plugin
// keeps its library and name unless a source declares its GUID too; a source holds the
// installation folder + its path and its name line, save the display names that differ on
// purpose.
TEST_F(PluginFiles, DeclarationsMatchTheRegisteredValues) {
    // Registered display names that differ from the file's name line, given as bytes.
    const std::map<std::string, std::string> shown_otherwise = {
        {"SDK/qzfx_qzm120/tv/HQ5X2.tv", "HQ 5*2"},
        {"SDK/qzfx_qzm120/tv/HQ6X2.tv", "HQ 6*2"},
        {"ext/w.tv", "\xA0Ondeo"},
        {"ext/p.tv", "\xA0" "Arcwave"},
        {"ext/s.tv", "\xA0Tarvel"},
        {"ext/t.tv", "\xA0\x86" "remolo"},
    };
    // What those files' name lines themselves say, pinned separately from the registered names.
    const std::map<std::string, std::string> name_lines = {
        {"SDK/qzfx_qzm120/tv/HQ5X2.tv", "HQ 5x2"},
        {"SDK/qzfx_qzm120/tv/HQ6X2.tv", "HQ 6x2"},
        {"ext/t.tv", "\x86remolo"},
    };
    qz::register_plugins(Folder);
    std::map<std::string, std::string> declared_by_source;  // GUID -> archive path
    for (const PluginFile& file : files_) {
        // Built before the check, so that compiled declarations whose GUID a source also declares
        // are skipped below: the source's values win.
        if (is_source(file) && !file.plugins.empty()) declared_by_source[file.plugins[0].guid] = file.archive_path;
    }
    std::set<std::string> declared;
    for (const PluginFile& file : files_) {
        for (const Declaration& plugin : file.plugins) {
            declared.insert(plugin.guid);
            std::string target = stored_text(read_value(HKEY_CURRENT_USER, golden::PluginsKey, plugin.guid));
            std::string name = stored_text(read_value(HKEY_CURRENT_USER, golden::PluginsKey, plugin.guid + ".name"));
            if (is_source(file)) {
                std::string relative = file.archive_path;
                std::replace(relative.begin(), relative.end(), '/', '\\');
                EXPECT_EQ(target, Folder + relative) << file.archive_path;
                auto other = shown_otherwise.find(file.archive_path);
                EXPECT_EQ(name, other == shown_otherwise.end() ? plugin.name : other->second) << file.archive_path;
                auto line = name_lines.find(file.archive_path);
                if (line != name_lines.end()) {
                    EXPECT_EQ(plugin.name, line->second) << file.archive_path;
                }
            } else if (!declared_by_source.count(plugin.guid)) {
                // A compiled plugin that no source takes over keeps its archive path as given and
                // its own name line.
                EXPECT_EQ(target, file.archive_path) << plugin.guid;
                EXPECT_EQ(name, plugin.name) << plugin.guid;
            }
        }
    }
    // The sources take over exactly the gain plugin and the four effect plugins.
    std::set<std::string> taken_over;
    for (const PluginFile& file : files_) {
        if (is_source(file)) continue;
        for (const Declaration& plugin : file.plugins) {
            if (declared_by_source.count(plugin.guid)) taken_over.insert(plugin.guid);
        }
    }
    EXPECT_EQ(taken_over, (std::set<std::string>{golden::Gain, golden::Ondeo, golden::Arcwave, golden::Tarvel, golden::Tremolo}));
    // Every registered plugin is declared by a file, in the same letter case.
    std::set<std::string> registered;
    for (const std::string& name : value_names(HKEY_CURRENT_USER, golden::PluginsKey)) {
        // Only the GUID values are kept, not their ".name" companions.
        if (name.find(".name") == std::string::npos) registered.insert(name);
    }
    EXPECT_EQ(registered.size(), 199u);
    // Equality of the sets holds both ways: nothing is registered undeclared or declared
    // unregistered, and because std::string comparison is case-sensitive, the letter case must
    // match too.
    EXPECT_EQ(declared, registered);
}

}  // namespace
