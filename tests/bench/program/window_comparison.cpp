/*
 * Times a program from CreateProcess until its window is up, comparing the installer with a
 * minimal window program. start_until_window starts one program, waits for it to go idle, looks
 * for a visible top-level window of that process with the exact title and the bench size, closes
 * it, and adds any problem to a fault count that the caller passes in. compare_start_to_window
 * warms both programs up untimed, then hands timed starts of each to run_interleaved.
 */
#include "window_comparison.h"

#include "bench_window.h"

#include "paired_runs.h"
#include "stopwatch.h"
#include "win32_handles.h"

#include <cstdio>
#include <cstring>

namespace qzbench {

namespace {

// This is the outer size from GetWindowRect, frame included, and both programs' windows must have
// exactly this size.
constexpr int WindowWidth = 709;
constexpr int WindowHeight = 419;
// These are the limits for the input-idle wait and for the end after WM_CLOSE; the end limit also
// bounds the wait after TerminateProcess.
constexpr DWORD StartLimitMs = 120000;
constexpr DWORD EndLimitMs = 60000;

struct WindowSearch {
    DWORD process_id;
    const char* title;
    HWND found;
};

// As an EnumWindows callback, returning TRUE goes on to the next top-level window and FALSE stops
// at the first window of the process that is visible and whose title, read into 256 bytes, equals
// the wanted one.
BOOL CALLBACK match_window(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char title[256] = {};
    GetWindowTextA(window, title, sizeof(title));
    if (owner != search->process_id || !IsWindowVisible(window) ||
        std::strcmp(title, search->title) != 0) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

bool has_bench_size(HWND window) {
    RECT rect{};
    return GetWindowRect(window, &rect) && rect.right - rect.left == WindowWidth &&
           rect.bottom - rect.top == WindowHeight;
}

// One start, until the window is up, then the close. Gives the time to the window; counts
// a fault when the window was not up or the program did not end well.
double start_until_window(const qz::Text& program, const char* title, int& faults) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    qz::Text line = "\"" + program + "\"";
    // The clock starts before CreateProcessA and is read right after the idle wait, so the window
    // search and the close are not timed.
    Stopwatch stopwatch;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        std::fprintf(stderr, "window: %s does not start\n", program.c_str());
        ++faults;
        return 0;
    }
    qz::UniqueHandle process(started.hProcess);
    qz::UniqueHandle thread(started.hThread);
    DWORD idle = WaitForInputIdle(process.get(), StartLimitMs);
    double elapsed = stopwatch.elapsed_ms();
    WindowSearch search{started.dwProcessId, title, nullptr};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    // WaitForInputIdle gives 0 only when the program went idle; a timeout or failure counts as a
    // fault, but the elapsed time is still returned.
    if (idle != 0 || !search.found || !has_bench_size(search.found)) {
        std::fprintf(stderr, "window: %s went idle (%lu) without its visible %dx%d window \"%s\"\n",
                     program.c_str(), static_cast<unsigned long>(idle), WindowWidth, WindowHeight,
                     title);
        ++faults;
    }
    // With no window found, no WM_CLOSE is sent, so the end wait runs to its limit and the process
    // is terminated.
    if (search.found) PostMessageA(search.found, WM_CLOSE, 0, 0);
    // Starting at 1 means a failing GetExitCodeProcess is reported and counted like a nonzero end.
    DWORD exit_code = 1;
    if (WaitForSingleObject(process.get(), EndLimitMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "window: %s did not end after WM_CLOSE\n", program.c_str());
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), EndLimitMs);
        ++faults;
    } else if (!GetExitCodeProcess(process.get(), &exit_code) || exit_code != 0) {
        std::fprintf(stderr, "window: %s ended with %lu\n", program.c_str(),
                     static_cast<unsigned long>(exit_code));
        ++faults;
    }
    return elapsed;
}

}  // namespace

WindowComparison compare_start_to_window(const qz::Text& installer, const qz::Text& minimal_program,
                                         int repetitions) {
    WindowComparison comparison;
    // These warm-up starts have their times dropped, but their faults still count.
    start_until_window(installer, "qzTool", comparison.faults);
    start_until_window(minimal_program, MinimalWindowTitle, comparison.faults);
    const TimedRun contenders[] = {
        [&](int) { return start_until_window(installer, "qzTool", comparison.faults); },
        [&](int) {
            return start_until_window(minimal_program, MinimalWindowTitle, comparison.faults);
        },
    };
    auto series = run_interleaved(repetitions, contenders);
    // The first series goes to ours_ms and the second to reference_ms, matching the order of the
    // contenders.
    comparison.ours_ms = series[0];
    comparison.reference_ms = series[1];
    return comparison;
}

}  // namespace qzbench
