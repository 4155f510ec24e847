// The family's plugin catalogue in the current user's registry: the DSP plugins of the
// payload (compiled libraries and Tovi sources), the add-on, the skin, the mixer's default
// device, the setup version and the factory presets of four effect plugins.
#pragma once

#include "gbk_text.h"

#include <cstdint>
#include <span>

namespace qz {

enum class EntryKind {
    FixedText,     // REG_SZ, the text as it is
    RelativePath,  // REG_SZ, the installation folder followed by the text
    Integer,       // REG_DWORD
    Bytes,         // REG_BINARY, a plugin's factory preset
};

// One registry value, written under HKEY_CURRENT_USER.
struct RegistrationEntry {
    EntryKind kind;
    const char* value_path;      // key path and value name, split at the last backslash
    const char* text = nullptr;  // FixedText and RelativePath
    std::int32_t number = 0;     // Integer
    ByteBlock bytes{};           // Bytes
};

// The registrations in writing order. Generated at build time from
// payload/plugins/plugin_catalogue.txt, which also gives the payload's plugin files.
std::span<const RegistrationEntry> plugin_registration_table();

// Writes every registration in table order. `install_folder_with_backslash` is the
// installation folder followed by a backslash; the Tovi sources' paths follow it directly.
// A write that fails is passed over and the rest still follow; true when every write
// succeeded.
bool register_plugins(const Text& install_folder_with_backslash);

}  // namespace qz
