#include "install_directory.h"

namespace qz {

Text InstallDirectory;

}  // namespace qz
