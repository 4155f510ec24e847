// The window recorder's hook library (qz_window_recorder.dll). A test sets its procedure as a
// WH_CALLWNDPROC hook for the window thread of another program; the system loads the library
// into that program and calls the procedure on that thread for every message sent to one of
// its windows, before the window procedure runs. The procedure notes the changes of child
// windows that tests look at (window_record_area.h) and passes every message on unchanged.
//
// At its first call it also redirects the program's own imports of CreateProcessA and
// ShellExecuteA through noting wrappers, so that the moment the program asks for another
// program (before that program's start-up, which may take long) lies on the same record.
#include "import_slot.h"
#include "win32_handles.h"
#include "window_record_area.h"

#include <shellapi.h>

namespace {

using namespace qztest::window_record;
using qztest::import_slot;

// The area and event of this process, opened at the first call and kept until the process
// ends: the hooked thread may get messages up to its last moment.
Area* area = nullptr;
HANDLE new_record = nullptr;
SRWLOCK appending = SRWLOCK_INIT;

// The wall clock at full resolution, so that records compare with the registry's write times
// of the same moments. (The plain system time may tick in milliseconds.)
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

// Takes the time and appends: one writer at a time, so the records' order is their times'.
// Returns the record's place (-1: not recorded).
LONG append(Record entry) {
    if (!area) return -1;
    AcquireSRWLockExclusive(&appending);
    entry.time = now();
    LONG at = area->count;
    if (at >= static_cast<LONG>(Capacity)) {
        InterlockedIncrement(&area->lost);
        at = -1;
    } else {
        area->records[at] = entry;
        InterlockedExchange(&area->count, at + 1);  // a full barrier: the record first
    }
    ReleaseSRWLockExclusive(&appending);
    if (new_record) SetEvent(new_record);
    return at;
}

// Notes that the call noted at `call` has returned: a pause after a call is measured from here.
void note_return(LONG call) {
    if (call < 0) return;
    Record entry{};
    entry.kind = CallReturned;
    entry.control_id = call;
    append(entry);
}

void copy_text(Record& entry, const char* text) {
    if (text) lstrcpynA(entry.text, text, TextBytes);
}

// The program's own import of `function` from `library` pointed at `replacement`; the
// function it called before, or null when the program does not import it.
void* redirect_import(const char* library, const char* function, void* replacement) {
    ULONG_PTR* slot = import_slot(library, function);
    if (!slot) return nullptr;
    DWORD protection = 0;
    VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection);
    void* original = reinterpret_cast<void*>(*slot);
    *slot = reinterpret_cast<ULONG_PTR>(replacement);
    VirtualProtect(slot, sizeof(*slot), protection, &protection);
    return original;
}

using CreateProcessAFunction = BOOL(WINAPI*)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                                             DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA, LPPROCESS_INFORMATION);
using ShellExecuteAFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
CreateProcessAFunction create_process = nullptr;
ShellExecuteAFunction shell_execute = nullptr;

BOOL WINAPI noted_create_process(LPCSTR program, LPSTR command_line, LPSECURITY_ATTRIBUTES process_security,
                                 LPSECURITY_ATTRIBUTES thread_security, BOOL inherit, DWORD flags,
                                 LPVOID environment, LPCSTR folder, LPSTARTUPINFOA startup,
                                 LPPROCESS_INFORMATION process) {
    Record entry{};
    entry.kind = ProgramStarted;
    entry.value = startup && (startup->dwFlags & STARTF_USESHOWWINDOW) ? startup->wShowWindow : -1;
    copy_text(entry, command_line ? command_line : program);
    const LONG call = append(entry);
    const BOOL created = create_process(program, command_line, process_security, thread_security, inherit, flags,
                                        environment, folder, startup, process);
    const DWORD error = GetLastError();
    note_return(call);
    SetLastError(error);
    return created;
}

HINSTANCE WINAPI noted_shell_execute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder,
                                     INT show) {
    Record entry{};
    entry.kind = ShellOpened;
    entry.value = show;
    copy_text(entry, file);
    const LONG call = append(entry);
    HINSTANCE result = shell_execute(owner, verb, file, parameters, folder, show);
    const DWORD error = GetLastError();
    note_return(call);
    SetLastError(error);
    return result;
}

bool started = false;

void start_recording() {
    if (started) return;
    started = true;
    // The system may load the library for each hook call and unload it after; pinned, it
    // stays loaded, keeping the view and the redirected imports for the rest of the process.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&start_recording), &self);
    char name[64];
    area_name(GetCurrentProcessId(), name);
    {
        qz::UniqueHandle mapping(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name));
        if (!mapping) return;
        // The view keeps the area when the mapping's handle goes.
        area = static_cast<Area*>(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(Area)));
    }
    if (!area) return;
    event_name(GetCurrentProcessId(), name);
    new_record = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    create_process = reinterpret_cast<CreateProcessAFunction>(
        redirect_import("kernel32.dll", "CreateProcessA", reinterpret_cast<void*>(&noted_create_process)));
    shell_execute = reinterpret_cast<ShellExecuteAFunction>(
        redirect_import("shell32.dll", "ShellExecuteA", reinterpret_cast<void*>(&noted_shell_execute)));
}

// The windows that have had a progress bar's position set, as far as there is room; touched
// on the recorded window's thread only.
HWND progress_bars[8] = {};

bool is_progress_bar(HWND window) {
    for (HWND bar : progress_bars) {
        if (bar == window) return true;
    }
    return false;
}

void note_progress_bar(HWND window) {
    if (is_progress_bar(window)) return;
    for (HWND& bar : progress_bars) {
        if (!bar) {
            bar = window;
            return;
        }
    }
}

void record(const CWPSTRUCT& message) {
    if (!(GetWindowLongA(message.hwnd, GWL_STYLE) & WS_CHILD)) return;
    Record entry{};
    switch (message.message) {
    case WM_SETTEXT:
        entry.kind = TextSet;
        copy_text(entry, reinterpret_cast<const char*>(message.lParam));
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
    case WM_PAINT:
        // Painting that the window's thread asks for at once (the units repaint while it
        // unpacks with no message loop) is sent; painting left to the message loop is not seen.
        // Only progress bars' paints are noted: the others would come between every change.
        if (!is_progress_bar(message.hwnd)) return;
        entry.kind = Painted;
        break;
    case SetPositionMessage: {
        note_progress_bar(message.hwnd);
        entry.kind = PositionSet;
        entry.value = static_cast<std::int32_t>(message.wParam);
        RECT waiting{};
        entry.nothing_to_paint = GetUpdateRect(message.hwnd, &waiting, FALSE) ? 0 : 1;
        break;
    }
    default:
        return;
    }
    entry.control_id = GetDlgCtrlID(message.hwnd);
    append(entry);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK qz_record_sent_message(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) {
        start_recording();
        record(*reinterpret_cast<const CWPSTRUCT*>(lparam));
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}
