// The installer's one registry helper object. The program's start-up creates it before any
// registry work and its exit routine lets it go (reg_object_destroy, then its memory); the
// file association step writes through it.
#pragma once

#include "registry_helper.h"

#include <memory>

namespace qz {

struct RegistryObjectRelease {
    void operator()(RegistryHelper* helper) const {
        helper->reg_object_destroy();
        delete helper;
    }
};
using RegistryObject = std::unique_ptr<RegistryHelper, RegistryObjectRelease>;

extern RegistryObject registry_object;

}  // namespace qz
