#include "form_thread.h"

#include <atomic>

namespace qz::ui {

namespace {
// Trivially destructible on purpose: a worker may still reach it while the process ends.
constinit std::atomic<HWND> the_form{nullptr};
}  // namespace

HWND form_window() { return the_form.load(); }

void set_form_window(HWND window) { the_form.store(window); }

}  // namespace qz::ui
