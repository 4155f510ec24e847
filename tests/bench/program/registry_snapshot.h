// The registry under the keys a run writes, read back whole, so that two runs can be shown
// to have left the same state; and the clearing of those keys before each run, so that every
// run starts from the same state and its snapshot shows what that run alone wrote.
#pragma once

#include "gbk_text.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qzbench {

// A key and everything below it. A tree of the family's own is deleted whole when cleared; a
// shared key (the Run key, the compatibility layers) only loses the values a run may write.
struct RegistryArea {
    HKEY root;
    qz::Text key;
    bool shared;
};

// The keys the registration steps but the ASIO registration write: the current user's family
// tree, each class key of the file associations under both names the step writes them by,
// the Run key and the compatibility layers.
std::vector<RegistryArea> registration_areas();
// The trace the payload's ASIO library leaves when it is registered.
std::vector<RegistryArea> asio_trace_areas();

struct StoredValue {
    DWORD type;
    std::vector<std::uint8_t> data;
    bool operator==(const StoredValue&) const = default;
};

// Key paths are "<root name>\<key>", read through the wide interface: names and texts come
// back as the registry keeps them.
struct RegistrySnapshot {
    std::set<std::wstring> keys;
    std::map<std::pair<std::wstring, std::wstring>, StoredValue> values;  // (key path, name)
    bool operator==(const RegistrySnapshot&) const = default;
};

RegistrySnapshot take_snapshot(std::span<const RegistryArea> areas);

// A value by its key path (as the snapshot names it) and name, compared without regard to
// case, as the registry compares names.
struct ValueName {
    qz::Text key_path;
    qz::Text name;
};

// Clears the areas for the next run: trees of the family's own are deleted; from a shared
// key every value is deleted but those in `kept` (what was there before the bench began and
// is no run's to write).
class AreaClearing {
public:
    // `written` are the values that runs write into shared keys; they never count as kept.
    AreaClearing(std::vector<RegistryArea> areas, std::span<const ValueName> written);
    void clear() const;
    std::span<const RegistryArea> areas() const { return areas_; }

private:
    std::vector<RegistryArea> areas_;
    std::set<std::pair<std::wstring, std::wstring>> kept_;  // lowered (key path, name)
};

// Prints the differences between two snapshots to stderr (at most a few, with their bytes);
// gives their number.
int count_snapshot_differences(const RegistrySnapshot& expected, const char* expected_label,
                               const RegistrySnapshot& found, const char* found_label);

// "HKEY_CURRENT_USER" and so on.
const char* root_name(HKEY root);

}  // namespace qzbench
