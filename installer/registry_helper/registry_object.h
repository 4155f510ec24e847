// The installer's one registry helper object. The program's start-up creates it before any
// registry work and its exit routine calls reg_object_destroy and frees it; the file
// association step writes through it.
#pragma once

#include "registry_helper.h"

namespace qz {

extern RegistryHelper* registry_object;

}  // namespace qz
