/*
 * Counts worker holds atomically; the globals count as held while above zero.
 */
#include "installer_globals.h"

#include <atomic>

namespace qz {

namespace {
constinit std::atomic<int> worker_holds{0};
}

void hold_globals_for_worker() { ++worker_holds; }

void release_globals_from_worker() { --worker_holds; }

bool globals_held_by_worker() { return worker_holds.load() > 0; }

}  // namespace qz
