#include "window_thread.h"

namespace qz {

namespace {

UINT work_message() {
    static const UINT message = RegisterWindowMessageA("qZ.run_on_window_thread");
    return message;
}

// The window procedure that was in place before take_work, kept with the window. (Subclassing
// by hand: the common controls library that offers it is no system DLL that Windows always
// loads from the system folder, and the program links nothing else from it.)
constexpr const char* PreviousProcedure = "qZ.previous_window_procedure";

LRESULT CALLBACK take_work(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, PreviousProcedure));
    if (message == work_message()) {
        reinterpret_cast<void (*)(void*)>(wparam)(reinterpret_cast<void*>(lparam));
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(window, PreviousProcedure);
    }
    return CallWindowProcA(previous, window, message, wparam, lparam);
}

}  // namespace

void take_work_for_window_thread(HWND window) {
    work_message();
    if (GetPropA(window, PreviousProcedure)) return;  // taken already
    LONG_PTR previous = GetWindowLongPtrA(window, GWLP_WNDPROC);
    if (!SetPropA(window, PreviousProcedure, reinterpret_cast<HANDLE>(previous))) return;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&take_work));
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
