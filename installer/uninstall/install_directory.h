// The installation folder the program decided on at start-up, without a trailing backslash.
// The program that links this library defines it; the steps here only read it.
#pragma once

#include "gbk_text.h"

namespace qz {

extern Text InstallDirectory;

}  // namespace qz
