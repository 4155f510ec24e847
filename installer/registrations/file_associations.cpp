/*
 * Writes the classes of the eight file types twice through the shared registry_object helper, then
 * tells the shell once that associations changed. In each set every extension key names its
 * ProgID, and each ProgID gets its description, the mixer's first icon, its default verb and one
 * command per verb. associated_command_line builds the same text as the default verb's command,
 * with a given file where the registry has %1.
 */
#include "association_table.h"
#include "registrations.h"
#include "registry_object.h"

#include <shlobj.h>

#include <string_view>

namespace qz {

namespace {

// The classes are written twice: once where the shell reads them through the merged view,
// once in the machine's own classes key.
const char* const RootPrefixes[] = {"HKEY_CLASSES_ROOT\\", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\"};

// Only the first set flushes, and only this key: the last one written for the skin type.
constexpr std::string_view FlushedProgId = "qZSkinFile";

// An empty value name, so each write sets the key's default value.
const Text DefaultValue;

Text verb_command(const Text& mixer_path, const ShellVerb& verb, const Text& file) {
    // With verb Restore this gives "<mixer path>" --shell --load-settings %1; the file part is
    // never quoted here.
    return "\"" + mixer_path + "\" --shell " + verb.mixer_switch + " " + file;
}

bool write_class_set(RegistryHelper& registry, const Text& prefix, const Text& mixer_path,
                     bool flush_skin_command) {
    bool all_written = true;
    for (const ExtensionKey& extension : extension_keys()) {
        all_written &= registry.reg_set_string(prefix + extension.extension, DefaultValue, extension.prog_id);
    }
    for (const FileAssociation& association : file_associations()) {
        Text prog_id_key = prefix + association.prog_id;
        all_written &= registry.reg_set_string(prog_id_key, DefaultValue, association.description);
        all_written &= registry.reg_set_string(prog_id_key + "\\DefaultIcon", DefaultValue,
                                "\"" + mixer_path + "\",0");
        all_written &= registry.reg_set_string(prog_id_key + "\\shell", DefaultValue, association.default_verb);
        // Declared outside the loop so that after it, it holds the last verb's command key: for
        // qZSkinFile, whose only verb is Register, prefix + "qZSkinFile\shell\Register\command".
        Text command_key;
        for (const ShellVerb& verb : association.verbs) {
            command_key = prog_id_key + "\\shell\\" + verb.name + "\\command";
            // %1 stays unquoted: the shell puts in the file's path as it is.
            all_written &= registry.reg_set_string(command_key, DefaultValue, verb_command(mixer_path, verb, "%1"));
        }
        // Only in the first set, the HKEY_CLASSES_ROOT one; the flush's result does not count
        // toward all_written.
        if (flush_skin_command && association.prog_id == FlushedProgId) {
            registry.reg_flush_key(command_key);
        }
    }
    return all_written;
}

}  // namespace

bool register_file_associations(const Text& mixer_path) {
    bool all_written = true;
    bool first_set = true;
    for (const char* prefix : RootPrefixes) {
        all_written &= write_class_set(*registry_object, prefix, mixer_path, first_set);
        first_set = false;
    }
    // Sent after both sets whether or not every write succeeded.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return all_written;
}

Text associated_command_line(const char* extension, const Text& mixer_path, const Text& file) {
    for (const ExtensionKey& type : extension_keys()) {
        if (Text(type.extension) != extension) continue;
        for (const FileAssociation& association : file_associations()) {
            if (Text(association.prog_id) != type.prog_id) continue;
            for (const ShellVerb& verb : association.verbs) {
                // Example: ".qz" finds qZSettings, whose default verb Restore gives "<mixer path>"
                // --shell --load-settings followed by the file.
                if (Text(verb.name) == association.default_verb) return verb_command(mixer_path, verb, file);
            }
        }
    }
    return Text();
}

}  // namespace qz
