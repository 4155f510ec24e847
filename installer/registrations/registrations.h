// Registrations the installer makes on its worker thread: file associations, the mixer's
// autorun value, the ASIO libraries, and the mixer's compatibility layer, with the raw
// registry writer that the autorun and the compatibility layer share.
#pragma once

#include "gbk_text.h"

#include <windows.h>

namespace qz {

// Writes one value under `key_path` of the root (1 HKEY_CLASSES_ROOT, 2 HKEY_CURRENT_CONFIG,
// 3 HKEY_CURRENT_USER, 4 HKEY_LOCAL_MACHINE, 5 HKEY_USERS), creating the key when missing.
// The value name is taken whole and may hold backslashes; the data is written byte for byte
// with its length. A root number outside 1-5 is a programming error: the program stops with
// an error report.
bool write_registry_value_raw(int root_number, const Text& key_path, const Text& value_name,
                              ByteBlock data, int value_type = REG_SZ);

// Ties the eight file types of the family to the mixer, under HKEY_CLASSES_ROOT and again
// under HKEY_LOCAL_MACHINE\SOFTWARE\Classes, through the installer's registry helper object.
// Every value is written even when one is refused; true when all were stored.
bool register_file_associations(const Text& mixer_path);
// The command that the associations register as the default verb of the file type
// `extension` (".qz", say), with `file` in place of the file's path: the mixer by its full
// path, "--shell" and the verb's switch. Empty for a type that is not the family's.
Text associated_command_line(const char* extension, const Text& mixer_path, const Text& file);

// The machine's Run entry "qZ Mixer": "<mixer path>" --startup.
bool register_mixer_autorun(const Text& mixer_path);

// regsvr32 for the x86 library, and on 64-bit Windows then for the x64 one with WOW64
// file-system redirection off.
void register_asio_dlls(const Text& x86_dll, const Text& x64_dll);

// The current user's compatibility layer "~ WIN7RTM" for the mixer.
bool set_mixer_compat_layer(const Text& mixer_path);

}  // namespace qz
