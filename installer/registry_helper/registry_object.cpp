#include "registry_object.h"

namespace qz {

constinit RegistryObject registry_object;

}  // namespace qz
