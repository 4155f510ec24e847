/*
 * Reads registry areas recursively into snapshots of key paths and typed values, clears those
 * areas between runs, and reports differences between two snapshots. AreaClearing decides at
 * construction which values in shared keys were there before the bench: it snapshots them then and
 * drops the names that runs write. clear later deletes own trees whole, and from shared keys every
 * other value held directly in the key. Clearing compares lowered text because registry names
 * ignore case.
 */
#include "registry_snapshot.h"

#include "association_table.h"
#include "reference_writes.h"
#include "win32_handles.h"

#include <cstdio>

namespace qzbench {

namespace {

struct RootName {
    HKEY root;
    const char* name;
};
const RootName RootNames[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
};

std::wstring area_path(const RegistryArea& area) {
    return qz::ansi_to_wide(qz::Text(root_name(area.root)) + "\\" + area.key);
}

std::wstring lowered(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The path is recorded even when the key is empty or its info cannot be read. A run that creates
// an empty key therefore differs from one that creates none.
void read_below(HKEY key, const std::wstring& path, RegistrySnapshot& snapshot) {
    snapshot.keys.insert(path);
    DWORD subkeys = 0, longest_subkey = 0, values = 0, longest_name = 0, largest_data = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longest_subkey, nullptr,
                         &values, &longest_name, &largest_data, nullptr, nullptr) != ERROR_SUCCESS) {
        return;
    }
    // RegQueryInfoKeyW gives name lengths without the terminating null, hence the extra character.
    std::vector<wchar_t> name(longest_name + 1);
    std::vector<std::uint8_t> data(largest_data);
    for (DWORD i = 0; i < values; ++i) {
        DWORD name_length = static_cast<DWORD>(name.size());
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &name_length, nullptr, &type,
                          data.empty() ? nullptr : data.data(), &size) != ERROR_SUCCESS) {
            // A value that fails to enumerate is left out of the snapshot rather than stopping the
            // read, for example one that grew past the buffer since the query.
            continue;
        }
        snapshot.values[{path, std::wstring(name.data(), name_length)}] =
            StoredValue{type, std::vector<std::uint8_t>(data.begin(), data.begin() + size)};
    }
    std::vector<wchar_t> subkey(longest_subkey + 1);
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD length = static_cast<DWORD>(subkey.size());
        if (RegEnumKeyExW(key, i, subkey.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            continue;
        }
        std::wstring sub_name(subkey.data(), length);
        qz::RegKey inner;
        // A subkey that cannot be opened for reading is left out with everything below it, and its
        // own path is not recorded.
        if (RegOpenKeyExW(key, sub_name.c_str(), 0, KEY_READ, inner.put()) == ERROR_SUCCESS) {
            read_below(inner.get(), path + L"\\" + sub_name, snapshot);
        }
    }
}

void describe(const char* label, const std::wstring& key, const std::wstring& name,
              const StoredValue* value) {
    std::fprintf(stderr, "  %s: %s\\[%s]", label, qz::wide_to_ansi(key).c_str(),
                 qz::wide_to_ansi(name).c_str());
    if (!value) {
        std::fprintf(stderr, " missing\n");
        return;
    }
    std::fprintf(stderr, " type %lu, %zu bytes:", static_cast<unsigned long>(value->type),
                 value->data.size());
    // At most 40 data bytes are shown in hex, followed by an ellipsis when the value is longer.
    for (std::size_t i = 0; i < value->data.size() && i < 40; ++i) {
        std::fprintf(stderr, " %02x", value->data[i]);
    }
    std::fprintf(stderr, value->data.size() > 40 ? " ...\n" : "\n");
}

constexpr int ShownDifferences = 8;

}  // namespace

const char* root_name(HKEY root) {
    for (const RootName& known : RootNames) {
        if (known.root == root) return known.name;
    }
    return "?";
}

std::vector<RegistryArea> registration_areas() {
    std::vector<RegistryArea> areas = {
        {HKEY_CURRENT_USER, "Software\\qZ", false},
        {HKEY_LOCAL_MACHINE, run_key(), true},
        {HKEY_CURRENT_USER, LayersKey, true},
    };
    // Each class key is listed under the classes root and under the machine's Software\Classes
    // key, as two separate trees that are deleted whole.
    auto add_class = [&areas](const char* name) {
        areas.push_back({HKEY_CLASSES_ROOT, name, false});
        areas.push_back({HKEY_LOCAL_MACHINE, qz::Text("SOFTWARE\\Classes\\") + name, false});
    };
    for (const qz::ExtensionKey& extension : qz::extension_keys()) add_class(extension.extension);
    for (const qz::FileAssociation& association : qz::file_associations()) add_class(association.prog_id);
    return areas;
}

std::vector<RegistryArea> asio_trace_areas() {
    return {{HKEY_CURRENT_USER, "Software\\qZTest\\asio", false}};
}

RegistrySnapshot take_snapshot(std::span<const RegistryArea> areas) {
    RegistrySnapshot snapshot;
    for (const RegistryArea& area : areas) {
        qz::RegKey key;
        if (RegOpenKeyExW(area.root, qz::ansi_to_wide(area.key).c_str(), 0, KEY_READ, key.put()) ==
            ERROR_SUCCESS) {
            // An area whose key cannot be opened adds nothing, not even its path.
            read_below(key.get(), area_path(area), snapshot);
        }
    }
    return snapshot;
}

AreaClearing::AreaClearing(std::vector<RegistryArea> areas, std::span<const ValueName> written)
    : areas_(std::move(areas)) {
    std::vector<RegistryArea> shared;
    for (const RegistryArea& area : areas_) {
        if (area.shared) shared.push_back(area);
    }
    // This snapshot is taken when the clearing is built, before any run, so it holds what the
    // bench found in the shared keys.
    for (const auto& entry : take_snapshot(shared).values) {
        kept_.insert({lowered(entry.first.first), lowered(entry.first.second)});
    }
    // Names that runs write are removed from the kept set, so a value left by an earlier session
    // is still cleared before each run.
    for (const ValueName& value : written) {
        kept_.erase({lowered(qz::ansi_to_wide(value.key_path)), lowered(qz::ansi_to_wide(value.name))});
    }
}

void AreaClearing::clear() const {
    for (const RegistryArea& area : areas_) {
        std::wstring key_name = qz::ansi_to_wide(area.key);
        if (!area.shared) {
            // Deletes the key itself too.
            RegDeleteTreeW(area.root, key_name.c_str());
            continue;
        }
        qz::RegKey key;
        if (RegOpenKeyExW(area.root, key_name.c_str(), 0, KEY_READ | KEY_SET_VALUE, key.put()) !=
            ERROR_SUCCESS) {
            continue;
        }
        // The path is lowered before reading, so values directly in the area key carry exactly
        // this path and the test below matches only them. Values in subkeys of a shared key are
        // never deleted.
        std::wstring path = lowered(area_path(area));
        RegistrySnapshot present;
        read_below(key.get(), path, present);
        for (const auto& entry : present.values) {
            // The loop walks the snapshot taken above, not a live enumeration, so deleting does
            // not shift indices under it. RegDeleteValueW gets the name in its stored case.
            if (entry.first.first == path && !kept_.count({path, lowered(entry.first.second)})) {
                RegDeleteValueW(key.get(), entry.first.second.c_str());
            }
        }
    }
}

int count_snapshot_differences(const RegistrySnapshot& expected, const char* expected_label,
                               const RegistrySnapshot& found, const char* found_label) {
    int differences = 0;
    auto report = [&](const std::wstring& key, const std::wstring& name, const StoredValue* one,
                      const StoredValue* other) {
        // Every difference is counted, but only the first ShownDifferences are printed. Example:
        // ten differing values print eight pairs and return 10.
        if (differences++ >= ShownDifferences) return;
        describe(expected_label, key, name, one);
        describe(found_label, key, name, other);
    };
    for (const auto& [place, value] : expected.values) {
        auto match = found.values.find(place);
        if (match == found.values.end()) {
            report(place.first, place.second, &value, nullptr);
        } else if (!(match->second == value)) {
            report(place.first, place.second, &value, &match->second);
        }
    }
    for (const auto& [place, value] : found.values) {
        if (!expected.values.count(place)) report(place.first, place.second, nullptr, &value);
    }
    // Keys are compared apart from values, so a key that exists empty on one side only is still
    // counted.
    for (const std::wstring& key : expected.keys) {
        if (!found.keys.count(key) && differences++ < ShownDifferences) {
            std::fprintf(stderr, "  key only after %s: %s\n", expected_label, qz::wide_to_ansi(key).c_str());
        }
    }
    for (const std::wstring& key : found.keys) {
        if (!expected.keys.count(key) && differences++ < ShownDifferences) {
            std::fprintf(stderr, "  key only after %s: %s\n", found_label, qz::wide_to_ansi(key).c_str());
        }
    }
    return differences;
}

}  // namespace qzbench
