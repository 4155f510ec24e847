// The licence text shown in the licence view: GBK, lines separated by CR LF.
#pragma once

#include "gbk_text.h"

namespace qz {

Text licence_text();

}  // namespace qz
