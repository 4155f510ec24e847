#include "plugin_registrations.h"

#include "system_operations.h"

namespace qz {

namespace {

RegistryValue value_of(const RegistrationEntry& entry, const Text& install_folder_with_backslash) {
    switch (entry.kind) {
    case EntryKind::FixedText: return Text(entry.text);
    case EntryKind::RelativePath: return install_folder_with_backslash + entry.text;
    case EntryKind::Integer: return entry.number;
    case EntryKind::Bytes: return entry.bytes;
    }
    return Text();  // not reached: every kind is handled above
}

}  // namespace

bool register_plugins(const Text& install_folder_with_backslash) {
    bool all_written = true;
    for (const RegistrationEntry& entry : plugin_registration_table()) {
        // A refused write leaves that value as it was; the others still follow.
        all_written &= write_registry_value(RootCurrentUser, entry.value_path,
                                            value_of(entry, install_folder_with_backslash));
    }
    return all_written;
}

}  // namespace qz
