#include "form_thread.h"

#include <atomic>

namespace qz::ui {

namespace {
// Trivially destructible on purpose: a worker may still reach it while the process ends.
std::atomic<HWND> the_form{nullptr};
}  // namespace

HWND form_window() { return the_form.load(); }

void set_form_window(HWND window) { the_form.store(window); }

UINT run_work_message() {
    static const UINT message = RegisterWindowMessageA("qZ.ui.run_work");
    return message;
}

namespace detail {

void run_on_form_thread(void (*work)(void*), void* context) {
    HWND form = form_window();
    if (!form) return;
    DWORD form_thread = GetWindowThreadProcessId(form, nullptr);
    if (form_thread == 0) return;  // the form is gone
    if (form_thread == GetCurrentThreadId()) {
        work(context);
        return;
    }
    // Fails at once, doing nothing, when the form is destroyed meanwhile.
    SendMessageA(form, run_work_message(), reinterpret_cast<WPARAM>(work),
                 reinterpret_cast<LPARAM>(context));
}

}  // namespace detail

}  // namespace qz::ui
