#include "registrations.h"
#include "system_operations.h"

namespace qz {

namespace {

const char* const LayersKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
const char* const MixerLayer = "~ WIN7RTM";

}  // namespace

bool set_mixer_compat_layer(const Text& mixer_path) {
    // The value's name is the bare path, backslashes and all.
    return write_registry_value_raw(RootCurrentUser, LayersKey, mixer_path,
                                    text_bytes(MixerLayer), REG_SZ);
}

}  // namespace qz
