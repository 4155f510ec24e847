#include "registry_object.h"

namespace qz {

RegistryHelper* registry_object = nullptr;

}  // namespace qz
