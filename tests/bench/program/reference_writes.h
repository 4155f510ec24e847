// The reference for the registration steps (all but the ASIO registration): the same values,
// in the same number and order, built from the tables the steps walk, written the plainest
// ways the registry allows.
#pragma once

#include "gbk_text.h"

#include <windows.h>

#include <vector>

namespace qzbench {

// The keys of the autorun value and the compatibility layer, which their steps keep to
// themselves.
const char* run_key();  // the 32-bit program's path to the Run key on this Windows
constexpr const char* LayersKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

struct RegistryWrite {
    HKEY root;
    qz::Text key;   // below the root
    qz::Text name;  // taken whole: the compatibility layer's holds backslashes
    DWORD type;
    // The bytes passed, with their length. A zero always follows them in memory, as it does
    // after the steps' texts: for REG_SZ the registry then stores it as well.
    qz::Text data;
};

// Made before the timed runs: the references time the registry work alone, while our steps
// build their texts as they go.
struct ReferenceWork {
    std::vector<RegistryWrite> writes;  // in the order the steps make them
    // The indexes of the writes by key, keys in the order they are first written; the
    // registry tells keys apart by root and path without regard to case.
    std::vector<std::vector<std::size_t>> writes_by_key;
    // The association step's work beside its writes, done by the references as well: it
    // flushes the key of one write, and then tells the shell once that associations changed
    // (Wine starts a helper process for that).
    std::size_t flushed_write;
    std::size_t shell_told_after;  // the index of the step's last write
};

// The writes of the plugin registrations, the autorun value, the file associations (their
// classes twice: under HKEY_CLASSES_ROOT and under HKEY_LOCAL_MACHINE\SOFTWARE\Classes), the
// compatibility layer and the MX8 presets, for an installation in `install_directory`.
// `left_out` (counted from 1; 0: none) is a write the list leaves out: only to show that the
// comparison of registry states catches a reference that does less than the steps.
ReferenceWork registration_writes(const qz::Text& install_directory, std::size_t left_out = 0);

// The floor the steps' own way of writing allows: per write, one RegCreateKeyExA (which
// opens the key, or creates it), one RegSetValueExA and one RegCloseKey.
void write_one_by_one(const ReferenceWork& work);

// The registry interface's own limit: per key, one RegCreateKeyExA, all its values in their
// order, one RegCloseKey; keys in the order they are first written.
void write_grouped_by_key(const ReferenceWork& work);

}  // namespace qzbench
