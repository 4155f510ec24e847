/*
 * Builds the registration steps' registry writes once, as a list of RegistryWrite records in step
 * order, then replays them in two plain ways for timing. write_one_by_one opens or creates the key
 * for every write. write_grouped_by_key opens each distinct key once and sets all its values. Both
 * use the flush and shell-notification indexes that add_association_writes records, so the
 * references do the same side work at the same points. registration_writes must run first, and its
 * writes_by_key groups are indexes into the final list of writes.
 */
#include "reference_writes.h"

#include "association_table.h"
#include "mx8_presets.h"
#include "plugin_registrations.h"
#include "system_operations.h"
#include "win32_handles.h"

#include <shlobj.h>

#include <map>
#include <string>
#include <utility>

namespace qzbench {

namespace {

// The registry value writer of the plugin registrations stores a text with its zero.
qz::Text with_zero(qz::Text text) {
    text.push_back('\0');
    return text;
}

qz::Text bytes_of(qz::ByteBlock block) { return qz::Text(block.begin(), block.end()); }

// Every plugin value goes under HKEY_CURRENT_USER. Texts keep REG_SZ and carry their zero in data,
// while integers and bytes change the type.
RegistryWrite plugin_write(const qz::RegistrationEntry& entry, const qz::Text& folder_with_backslash) {
    qz::RegistryValuePath path = qz::split_registry_value_path(entry.value_path);
    RegistryWrite write{HKEY_CURRENT_USER, path.key_path, path.value_name, REG_SZ, {}};
    switch (entry.kind) {
    case qz::EntryKind::FixedText:
        write.data = with_zero(entry.text);
        break;
    case qz::EntryKind::RelativePath:
        write.data = with_zero(folder_with_backslash + entry.text);
        break;
    case qz::EntryKind::Integer:
        write.type = REG_DWORD;
        // The integer's bytes in memory order, sizeof(entry.number) of them, as the REG_DWORD
        // data.
        write.data = qz::Text(reinterpret_cast<const char*>(&entry.number), sizeof(entry.number));
        break;
    case qz::EntryKind::Bytes:
        write.type = REG_BINARY;
        write.data = bytes_of(entry.bytes);
        break;
    }
    return write;
}

// The association step writes each class under both names, through its registry helper,
// which passes a text without its zero; in the first set it flushes the skin type's last
// command key.
struct ClassRoot {
    HKEY root;
    const char* prefix;
};
const ClassRoot ClassRoots[] = {{HKEY_CLASSES_ROOT, ""}, {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\"}};
constexpr const char* FlushedProgId = "qZSkinFile";

void add_association_writes(const qz::Text& mixer_path, ReferenceWork& work) {
    auto add = [&work](HKEY root, qz::Text key, qz::Text text) {
        // An empty name sets the key's default value. The text goes without its zero, unlike the
        // plugin writes.
        work.writes.push_back({root, std::move(key), qz::Text(), REG_SZ, std::move(text)});
    };
    bool first_set = true;
    for (const ClassRoot& classes : ClassRoots) {
        qz::Text prefix = classes.prefix;
        for (const qz::ExtensionKey& extension : qz::extension_keys()) {
            add(classes.root, prefix + extension.extension, extension.prog_id);
        }
        for (const qz::FileAssociation& association : qz::file_associations()) {
            qz::Text prog_id_key = prefix + association.prog_id;
            add(classes.root, prog_id_key, association.description);
            add(classes.root, prog_id_key + "\\DefaultIcon", "\"" + mixer_path + "\",0");
            add(classes.root, prog_id_key + "\\shell", association.default_verb);
            for (const qz::ShellVerb& verb : association.verbs) {
                add(classes.root, prog_id_key + "\\shell\\" + verb.name + "\\command",
                    "\"" + mixer_path + "\" --shell " + verb.mixer_switch + " %1");
            }
            // At this point the last write is the prog id's last verb command, or its shell key
            // when it has no verbs. Only the first set, the one under HKEY_CLASSES_ROOT, is
            // marked.
            if (first_set && qz::Text(association.prog_id) == FlushedProgId) {
                work.flushed_write = work.writes.size() - 1;
            }
        }
        first_set = false;
    }
    work.shell_told_after = work.writes.size() - 1;
}

void set_value(HKEY key, const RegistryWrite& write) {
    // The length is data's size, so a zero is stored only when data holds one, as with_zero adds.
    RegSetValueExA(key, write.name.c_str(), 0, write.type,
                   reinterpret_cast<const BYTE*>(write.data.c_str()),
                   static_cast<DWORD>(write.data.size()));
}

qz::RegKey open_or_create(const RegistryWrite& write) {
    qz::RegKey key;
    if (RegCreateKeyExA(write.root, write.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        // On failure the handle is cleared, so callers test the key and skip its values.
        key.reset();
    }
    return key;
}

void tell_shell_of_associations() {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

// A key as the registry tells keys apart: its root and its path without regard to case.
std::pair<HKEY, std::wstring> key_identity(const RegistryWrite& write) {
    std::wstring path = qz::ansi_to_wide(write.key);
    // Lowercased so that keys differing only in case land in one group.
    CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    return {write.root, path};
}

std::vector<std::vector<std::size_t>> writes_by_key(const std::vector<RegistryWrite>& writes) {
    std::map<std::pair<HKEY, std::wstring>, std::size_t> group_of;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        // A new key takes the next group index: writes to A, B and a would give the groups {0, 2}
        // and {1}, with A and a counted as the same key.
        auto [found, added] = group_of.try_emplace(key_identity(writes[i]), groups.size());
        if (added) groups.emplace_back();
        groups[found->second].push_back(i);
    }
    return groups;
}

}  // namespace

const char* run_key() {
    // The 32-bit program names the 32-bit view's node in the path itself.
    return qz::is_64bit_windows() ? "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"
                                  : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
}

ReferenceWork registration_writes(const qz::Text& install_directory, std::size_t left_out) {
    ReferenceWork work{};
    work.writes.reserve(640);
    const qz::Text mixer_path = install_directory + "\\qzmixer.exe";
    for (const qz::RegistrationEntry& entry : qz::plugin_registration_table()) {
        work.writes.push_back(plugin_write(entry, install_directory + "\\"));
    }
    work.writes.push_back({HKEY_LOCAL_MACHINE, run_key(), "qZ Mixer", REG_SZ,
                           "\"" + mixer_path + "\" --startup"});
    add_association_writes(mixer_path, work);
    work.writes.push_back({HKEY_CURRENT_USER, LayersKey, mixer_path, REG_SZ, "~ WIN7RTM"});
    for (const qz::Mx8Preset& preset : qz::mx8_presets()) {
        qz::MixerPresetRecord record = qz::mixer_preset_record(preset);
        work.writes.push_back({HKEY_CURRENT_USER, qz::Mx8PresetKey, preset.name, REG_BINARY,
                               qz::Text(record.begin(), record.end())});
    }
    // Example: left_out = 3 removes writes[2], and a flushed_write of 5 becomes 4.
    if (left_out > 0 && left_out <= work.writes.size()) {
        // The writes after it move down by one.
        work.writes.erase(work.writes.begin() + static_cast<std::ptrdiff_t>(left_out - 1));
        if (work.flushed_write >= left_out) --work.flushed_write;
        if (work.shell_told_after >= left_out) --work.shell_told_after;
    }
    // Grouped after any removal, so the indexes match the final list.
    work.writes_by_key = writes_by_key(work.writes);
    return work;
}

void write_one_by_one(const ReferenceWork& work) {
    for (std::size_t i = 0; i < work.writes.size(); ++i) {
        if (qz::RegKey key = open_or_create(work.writes[i])) {
            set_value(key.get(), work.writes[i]);
            if (i == work.flushed_write) RegFlushKey(key.get());
        }
        // The shell is told after its write even when that write's key could not be opened.
        if (i == work.shell_told_after) tell_shell_of_associations();
    }
}

void write_grouped_by_key(const ReferenceWork& work) {
    for (const std::vector<std::size_t>& group : work.writes_by_key) {
        // All writes in a group share one key, so the first write's root and path open it for
        // every write in the group.
        qz::RegKey key = open_or_create(work.writes[group.front()]);
        bool shell_to_tell = false;
        for (std::size_t i : group) {
            if (key) set_value(key.get(), work.writes[i]);
            if (key && i == work.flushed_write) RegFlushKey(key.get());
            shell_to_tell = shell_to_tell || i == work.shell_told_after;
        }
        // Closed before the shell is told, the same order as in write_one_by_one, where the key's
        // scope ends before the notification.
        key.reset();
        if (shell_to_tell) tell_shell_of_associations();
    }
}

}  // namespace qzbench
