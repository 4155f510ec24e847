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

const Text DefaultValue;

void write_class_set(RegistryHelper& registry, const Text& prefix, const Text& mixer_path,
                     bool flush_skin_command) {
    for (const ExtensionKey& extension : extension_keys()) {
        registry.reg_set_string(prefix + extension.extension, DefaultValue, extension.prog_id);
    }
    for (const FileAssociation& association : file_associations()) {
        Text prog_id_key = prefix + association.prog_id;
        registry.reg_set_string(prog_id_key, DefaultValue, association.description);
        registry.reg_set_string(prog_id_key + "\\DefaultIcon", DefaultValue,
                                "\"" + mixer_path + "\",0");
        registry.reg_set_string(prog_id_key + "\\shell", DefaultValue, association.default_verb);
        Text command_key;
        for (const ShellVerb& verb : association.verbs) {
            command_key = prog_id_key + "\\shell\\" + verb.name + "\\command";
            // %1 stays unquoted: the shell puts in the file's path as it is.
            registry.reg_set_string(command_key, DefaultValue,
                                    "\"" + mixer_path + "\" --shell " + verb.mixer_switch + " %1");
        }
        if (flush_skin_command && association.prog_id == FlushedProgId) {
            registry.reg_flush_key(command_key);
        }
    }
}

}  // namespace

void register_file_associations(const Text& mixer_path) {
    bool first_set = true;
    for (const char* prefix : RootPrefixes) {
        write_class_set(*registry_object, prefix, mixer_path, first_set);
        first_set = false;
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace qz
