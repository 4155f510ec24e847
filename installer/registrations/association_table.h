// The file types that open with the mixer: which ProgID each extension names, and for each
// ProgID its description, default verb and verbs with the switch each passes to the mixer.
#pragma once

#include <span>

namespace qz {

struct ExtensionKey {
    const char* extension;
    const char* prog_id;
};

struct ShellVerb {
    const char* name;
    const char* mixer_switch;
};

struct FileAssociation {
    const char* prog_id;
    const char* description;
    const char* default_verb;
    std::span<const ShellVerb> verbs;  // in the order they are written
};

// In the order they are written.
std::span<const ExtensionKey> extension_keys();
std::span<const FileAssociation> file_associations();

}  // namespace qz
