#include "installer_globals.h"

#include <atomic>
#include <type_traits>

namespace qz {

constinit GlobalText InstallDirectory;
constinit RegistryHelper* RegistryHelperObject = nullptr;

namespace {
constinit std::atomic<int> worker_holds{0};
}

static_assert(std::is_trivially_destructible_v<GlobalText>,
              "the globals must outlive every worker, up to the end of the process");

void hold_globals_for_worker() { ++worker_holds; }

void release_globals_from_worker() { --worker_holds; }

bool globals_held_by_worker() { return worker_holds.load() > 0; }

}  // namespace qz
