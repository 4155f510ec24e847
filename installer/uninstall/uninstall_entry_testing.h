// A seam for test programs built from the installer's own code: the uninstall entry's step
// with a registry value writer of the test's choice. The registry refuses a whole key at once,
// never one of its values while taking another; a writer that refuses one name shows what the
// step does with the values it wrote before that one. The installer itself always writes
// through write_registry_value.
#pragma once

#include "system_operations.h"

#include <functional>

namespace qz::testing {

using RegistryValueWriter = std::function<bool(int root_number, const Text& path, const RegistryValue& value)>;

// write_uninstall_entry_and_shortcuts with the entry's values written by `write_value`;
// everything else (taking values back, shortcuts, copies) is done as in the installer.
bool write_uninstall_entry_and_shortcuts_with(const RegistryValueWriter& write_value, const Text& uninstaller_path,
                                              const Text& setup_tool_path);

}  // namespace qz::testing
