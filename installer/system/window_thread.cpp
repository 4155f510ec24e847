#include "window_thread.h"

#include <commctrl.h>

namespace qz {

namespace {

UINT work_message() {
    static const UINT message = RegisterWindowMessageA("qZ.run_on_window_thread");
    return message;
}

constexpr UINT_PTR WorkSubclassId = 0x717A;  // one subclass per window, whoever installs it

LRESULT CALLBACK take_work(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (message == work_message()) {
        reinterpret_cast<void (*)(void*)>(wparam)(reinterpret_cast<void*>(lparam));
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, take_work, WorkSubclassId);
    return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

void take_work_for_window_thread(HWND window) {
    work_message();
    SetWindowSubclass(window, take_work, WorkSubclassId, 0);
}

void run_on_window_thread(HWND window, void (*work)(void*), void* context) {
    DWORD window_thread = window ? GetWindowThreadProcessId(window, nullptr) : 0;
    if (window_thread == 0) return;  // no window, or it is gone
    if (window_thread == GetCurrentThreadId()) {
        work(context);
        return;
    }
    // Fails at once, running nothing, when the window is destroyed meanwhile.
    SendMessageA(window, work_message(), reinterpret_cast<WPARAM>(work), reinterpret_cast<LPARAM>(context));
}

}  // namespace qz
