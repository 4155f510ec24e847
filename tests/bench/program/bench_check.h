// Verification that a bench run measured real work: our unpacked tree holds every entry of
// the archive, the progress event went through every entry, and the registry holds what the
// registration steps write, checked against the tables they are written from.
#pragma once

#include "gbk_text.h"
#include "unpack_comparison.h"

namespace qzbench {

// Prints each fault to stderr; returns the number of faults.
int check_unpacking(const qz::Text& archive, const UnpackComparison& runs);
int check_registrations(const qz::Text& install_directory);

}  // namespace qzbench
