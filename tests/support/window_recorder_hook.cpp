// The window recorder's hook library (qz_window_recorder.dll). A test sets its procedure as a
// WH_CALLWNDPROC hook for the window thread of another program; the system loads the library
// into that program and calls the procedure on that thread for every message sent to one of
// its windows, before the window procedure runs. The procedure notes the changes of child
// windows that tests look at (window_record_area.h) and passes every message on unchanged.
#include "window_record_area.h"

namespace {

using namespace qztest::window_record;

// The area and event of this process, opened at the first message and kept until the process
// ends: the hooked thread may get messages up to its last moment.
Area* area = nullptr;
HANDLE new_record = nullptr;
bool opened = false;

bool open_area() {
    if (opened) return area != nullptr;
    opened = true;
    // The system may load the library for each hook call and unload it after; pinned, it
    // stays loaded and keeps the view for the rest of the process.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&open_area), &self);
    char name[64];
    area_name(GetCurrentProcessId(), name);
    HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
    if (!mapping) return false;
    area = static_cast<Area*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Area)));
    CloseHandle(mapping);  // the view keeps the area
    event_name(GetCurrentProcessId(), name);
    new_record = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    return area != nullptr;
}

// The wall clock at full resolution, so that records compare with process creation times and
// registry write times of the same moments. (The plain system time may tick in milliseconds.)
std::int64_t now() {
    using Precise = void(WINAPI*)(FILETIME*);
    static const Precise precise = reinterpret_cast<Precise>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME time{};
    if (precise) {
        precise(&time);
    } else {
        GetSystemTimeAsFileTime(&time);
    }
    return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void record(const CWPSTRUCT& message) {
    if (!(GetWindowLongA(message.hwnd, GWL_STYLE) & WS_CHILD)) return;
    Record entry{};
    switch (message.message) {
    case WM_SETTEXT:
        entry.kind = TextSet;
        if (message.lParam) lstrcpynA(entry.text, reinterpret_cast<const char*>(message.lParam), TextBytes);
        break;
    case WM_WINDOWPOSCHANGED: {
        // Sent once the window's visible style has changed (WM_SHOWWINDOW comes before it), so
        // a test that saw the record reads the new state. The system drops the show and hide
        // flags when the state does not change.
        const UINT flags = reinterpret_cast<const WINDOWPOS*>(message.lParam)->flags;
        if (flags & SWP_SHOWWINDOW) {
            entry.kind = Shown;
        } else if (flags & SWP_HIDEWINDOW) {
            entry.kind = Hidden;
        } else {
            return;
        }
        break;
    }
    case SetPositionMessage: {
        entry.kind = PositionSet;
        entry.position = static_cast<std::int32_t>(message.wParam);
        RECT waiting{};
        entry.nothing_to_paint = GetUpdateRect(message.hwnd, &waiting, FALSE) ? 0 : 1;
        break;
    }
    default:
        return;
    }
    entry.time = now();
    entry.control_id = GetDlgCtrlID(message.hwnd);
    if (!open_area()) return;
    LONG at = area->count;
    if (at >= static_cast<LONG>(Capacity)) {
        InterlockedIncrement(&area->lost);
    } else {
        area->records[at] = entry;
        InterlockedExchange(&area->count, at + 1);  // a full barrier: the record first
    }
    if (new_record) SetEvent(new_record);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK qz_record_sent_message(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) record(*reinterpret_cast<const CWPSTRUCT*>(lparam));
    return CallNextHookEx(nullptr, code, wparam, lparam);
}
