/*
 * Measures the time spent in SHChangeNotify by pointing the main program's import slots at a
 * timing wrapper, and pointing them back on destruction. real_notify and spent_ms are file-level
 * state, so all timers share one running total. The constructor resets that total, and take_ms
 * reads and resets it. Only calls through this executable's own import slots are timed.
 */
#include "shell_notification_timer.h"

#include "stopwatch.h"

#include <windows.h>
#include <shlobj.h>

namespace qzbench {

namespace {

using NotifyFunction = void(WINAPI*)(LONG, UINT, LPCVOID, LPCVOID);

NotifyFunction real_notify = nullptr;
double spent_ms = 0;

void WINAPI timed_notify(LONG event, UINT flags, LPCVOID first, LPCVOID second) {
    Stopwatch stopwatch;
    // Time adds up across calls until take_ms, so several notifications in one step are summed.
    real_notify(event, flags, first, second);
    spent_ms += stopwatch.elapsed_ms();
}

// Points every import slot of the program that holds `from` at `to`; true when one did.
bool redirect_imports(void* from, void* to) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    bool redirected = false;
    // The descriptors end at one with a zero Name, and each thunk array ends at a zero entry.
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
             slot->u1.Function != 0; ++slot) {
            if (reinterpret_cast<void*>(slot->u1.Function) != from) continue;
            DWORD previous = 0;
            // The slot is made writable only for the store, and its previous protection is
            // restored afterwards. A slot whose protection cannot be changed is skipped.
            if (!VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), PAGE_READWRITE, &previous)) {
                continue;
            }
            slot->u1.Function = reinterpret_cast<decltype(slot->u1.Function)>(to);
            VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), previous, &previous);
            redirected = true;
        }
    }
    return redirected;
}

}  // namespace

ShellNotificationTimer::ShellNotificationTimer() {
    real_notify = reinterpret_cast<NotifyFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("shell32.dll"), "SHChangeNotify")));
    // If shell32 gives no address, or no slot holds it, installed_ stays false and take_ms keeps
    // returning 0.
    installed_ = real_notify && redirect_imports(reinterpret_cast<void*>(real_notify),
                                                 reinterpret_cast<void*>(&timed_notify));
    spent_ms = 0;
}

ShellNotificationTimer::~ShellNotificationTimer() {
    if (installed_) {
        redirect_imports(reinterpret_cast<void*>(&timed_notify), reinterpret_cast<void*>(real_notify));
    }
}

double ShellNotificationTimer::take_ms() {
    double spent = spent_ms;
    spent_ms = 0;
    return spent;
}

}  // namespace qzbench
