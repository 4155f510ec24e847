/*
 * Checks after a bench run that our side did all its work, counting each fault and printing it to
 * stderr. For unpacking, it compares minizip's entry count of the archive with the entries in the
 * last unpacked tree and with the progress events. For registrations, it reads each value back
 * through the wide registry interface and compares bytes. The expected bytes come from the plugin
 * table, the MX8 presets, the extension keys and the Run value.
 */
#include "bench_check.h"

#include "association_table.h"
#include "folder_tree.h"
#include "mx8_presets.h"
#include "plugin_registrations.h"
#include "reference_writes.h"
#include "system_operations.h"
#include "win32_handles.h"

#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qzbench {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives -1 when the archive cannot be opened or its global info cannot be read. The handle is
// closed before the status is examined.
int archive_entry_count(const qz::Text& archive) {
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) return -1;
    unz_global_info64 info{};
    int status = unzGetGlobalInfo64(zip, &info);
    unzClose(zip);
    return status == UNZ_OK ? static_cast<int>(info.number_entry) : -1;
}

// The stored bytes, read through the wide interface: texts come back as the registry keeps
// them, without an ANSI conversion adding or changing bytes.
bool read_value(HKEY root, const qz::Text& key, const qz::Text& name, Bytes& data) {
    qz::RegKey opened;
    if (RegOpenKeyExW(root, qz::ansi_to_wide(key).c_str(), 0, KEY_READ, opened.put()) !=
        ERROR_SUCCESS) {
        return false;
    }
    std::wstring wide_name = qz::ansi_to_wide(name);
    // The first query passes no buffer and only learns the size in bytes. The second reads into a
    // buffer of exactly that size.
    DWORD size = 0;
    if (RegQueryValueExW(opened.get(), wide_name.c_str(), nullptr, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    data.assign(size, 0);
    return RegQueryValueExW(opened.get(), wide_name.c_str(), nullptr, nullptr, data.data(),
                            &size) == ERROR_SUCCESS;
}

// A GBK text as the registry keeps it: converted from the ANSI code page to UTF-16, followed
// by one zero whether the writer passed the text's terminating zero or not.
Bytes stored_text(std::string_view text) {
    // For example, "ab" becomes L"ab\0", whose six bytes are 61 00 62 00 00 00.
    std::wstring wide = qz::ansi_to_wide(text);
    wide.push_back(L'\0');
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(wide.data());
    return Bytes(bytes, bytes + wide.size() * sizeof(wchar_t));
}

// Returns 1 for a missing or differing value and 0 for a match, so callers can sum the results
// into a fault count.
int expect_value(HKEY root, const qz::Text& key, const qz::Text& name, const Bytes& expected) {
    Bytes stored;
    if (!read_value(root, key, name, stored)) {
        std::fprintf(stderr, "check: value missing: %s\\%s\n", key.c_str(), name.c_str());
        return 1;
    }
    if (stored != expected) {
        std::fprintf(stderr, "check: value differs: %s\\%s (%zu bytes stored, %zu expected)\n",
                     key.c_str(), name.c_str(), stored.size(), expected.size());
        return 1;
    }
    return 0;
}

Bytes expected_plugin_data(const qz::RegistrationEntry& entry, const qz::Text& install_directory) {
    switch (entry.kind) {
    case qz::EntryKind::FixedText:
        return stored_text(entry.text);
    case qz::EntryKind::RelativePath:
        return stored_text(install_directory + "\\" + entry.text);
    case qz::EntryKind::Integer: {
        Bytes bytes(4);
        // Copies the first four bytes of entry.number as they lie in memory, the layout of a
        // little-endian DWORD on x86.
        std::memcpy(bytes.data(), &entry.number, 4);
        return bytes;
    }
    case qz::EntryKind::Bytes:
        return Bytes(entry.bytes.begin(), entry.bytes.end());
    }
    // Reached only for a kind value outside the four cases; the empty result then mismatches any
    // stored value.
    return {};
}

// Registry names compare without regard to case; GBK bytes stay as they are.
qz::Text lower_ascii(qz::Text text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

int check_unpacking(const qz::Text& archive, const UnpackComparison& runs) {
    int faults = 0;
    int entries = archive_entry_count(archive);
    // An unreadable archive, or one with no entries, is one fault. The function returns at once,
    // before the check figures are printed.
    if (entries <= 0) {
        std::fprintf(stderr, "check: the archive cannot be read: %s\n", archive.c_str());
        return 1;
    }
    if (runs.last_result != 1) {
        std::fprintf(stderr, "check: UnzipToFolder gave %d\n", runs.last_result);
        ++faults;
    }
    int unpacked = count_tree_entries(runs.last_ours_folder);
    if (unpacked != entries) {
        std::fprintf(stderr, "check: %d entries unpacked, the archive has %d\n", unpacked, entries);
        ++faults;
    }
    // Expects one event per entry plus one more, the last being 100: 124 entries give 125 events.
    // Because entries is at least 1 here, an empty event list fails the size test first, so back()
    // is never called on it.
    if (runs.last_events.size() != static_cast<std::size_t>(entries) + 1 ||
        runs.last_events.back() != 100) {
        std::fprintf(stderr, "check: %zu progress events for %d entries\n",
                     runs.last_events.size(), entries);
        ++faults;
    }
    // Printed whether or not faults were found.
    std::printf("check.archive_entries %d\ncheck.unpacked_entries %d\n", entries, unpacked);
    return faults;
}

int check_registrations(const qz::Text& install_directory) {
    int faults = 0;
    // A value written twice (a compiled plugin and its Tovi source share a GUID) holds the
    // later write.
    std::map<qz::Text, const qz::RegistrationEntry*> last_writes;
    // Later entries overwrite earlier ones under the same lowered path. This keeps only the last
    // write for each path, and iteration then follows the sorted lowered paths.
    for (const qz::RegistrationEntry& entry : qz::plugin_registration_table()) {
        last_writes[lower_ascii(entry.value_path)] = &entry;
    }
    for (const auto& [lowered, entry] : last_writes) {
        qz::Text path = entry->value_path;
        // Splits at the backslash gbk_last_backslash finds: the key is everything before it, and
        // the value name everything after it.
        std::size_t split = qz::gbk_last_backslash(path);
        faults += expect_value(HKEY_CURRENT_USER, path.substr(0, split), path.substr(split + 1),
                               expected_plugin_data(*entry, install_directory));
    }
    for (const qz::Mx8Preset& preset : qz::mx8_presets()) {
        // The records are rebuilt with the same function that wrote them, so a REG_BINARY value
        // must match byte for byte.
        qz::MixerPresetRecord record = qz::mixer_preset_record(preset);
        faults += expect_value(HKEY_CURRENT_USER, qz::Mx8PresetKey, preset.name,
                               Bytes(record.begin(), record.end()));
    }
    for (const qz::ExtensionKey& extension : qz::extension_keys()) {
        // Each extension's default value, the empty name, must hold its prog_id as text.
        faults += expect_value(HKEY_LOCAL_MACHINE,
                               qz::Text("SOFTWARE\\Classes\\") + extension.extension, "",
                               stored_text(extension.prog_id));
    }
    faults += expect_value(
        HKEY_LOCAL_MACHINE, run_key(), "qZ Mixer",
        stored_text("\"" + install_directory + "\\qzmixer.exe\" --startup"));
    // Counts distinct values checked, which can be fewer than the table's writes.
    std::printf("check.plugin_values %zu\n", last_writes.size());
    return faults;
}

}  // namespace qzbench
