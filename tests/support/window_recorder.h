// Watches another program from inside it. A hook library of the tests
// (qz_window_recorder.dll), set with SetWindowsHookExA(WH_CALLWNDPROC) for the thread of a
// given window, is loaded by the system into that program and notes, in order and with the
// wall-clock time:
//   on that window thread, each change that reaches one of its child windows:
//     a text set (WM_SETTEXT),
//     the window shown or hidden (WM_WINDOWPOSCHANGED that shows or hides it: only a change
//     of the state, and sent once the new state can be read),
//     a progress bar's position set (WM_USER + 2), with whether the bar's earlier state had
//     been painted by then (no part of it waiting to be painted),
//     a progress bar painted at the thread's own request (a sent WM_PAINT, as RedrawWindow
//     and UpdateWindow send it; painting done from the message loop is not seen), once the
//     bar has had a position set;
//   on any thread of the program, each call of its own CreateProcessA and ShellExecuteA, when
//   it was made and when it returned (the started program may take long to come up, and the
//   call itself may take long).
// A text or a position is recorded as the window gets it, before it has taken it; a show or a
// hide once it has been done. Nothing is polled: a text that lasts a microsecond is recorded,
// and nothing from before the recorder was attached is ever seen. The library comes into the
// program with the first message sent to the window thread after attaching; so attach right
// after the window exists and before the test acts on it. At most 8192 events are kept.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qztest {

struct WindowEvent {
    enum Kind { TextSet = 1, Shown, Hidden, PositionSet, ProgramStarted, ShellOpened, Painted = 8 };
    Kind kind;
    int control_id;            // the child window's id; 0 for ProgramStarted and ShellOpened
    std::int64_t time;         // wall clock, 100-ns units since 1601 (as FILETIME)
    std::string text;          // TextSet: the text (GBK); ProgramStarted: the command line;
                               // ShellOpened: the file
    int position = 0;          // PositionSet: the position asked for
    bool bar_painted = false;  // PositionSet: the bar's earlier state had been painted
    int show = -1;             // ProgramStarted: the start-up information's show state (-1:
                               // none given); ShellOpened: the show command
    std::int64_t returned = 0;  // ProgramStarted, ShellOpened: when the call returned (0: not yet)
};

class WindowRecorder {
public:
    // Hooks the thread of `window` (a window of another process).
    explicit WindowRecorder(HWND window);
    ~WindowRecorder();
    WindowRecorder(const WindowRecorder&) = delete;
    WindowRecorder& operator=(const WindowRecorder&) = delete;

    bool attached() const;
    // Everything recorded so far, in order.
    std::vector<WindowEvent> events() const;
    // Checks `done` on the events recorded so far, and again after each new record, until it
    // holds (true) or `timeout_ms` has passed (false).
    bool wait_until(const std::function<bool(const std::vector<WindowEvent>&)>& done, DWORD timeout_ms) const;
    // Waits until the text `text` has been set on `control_id`.
    bool wait_for_text(int control_id, const std::string& text, DWORD timeout_ms) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// One line per event, times in milliseconds after the first, for failure messages.
std::string describe(const std::vector<WindowEvent>& events);
// The first event of that kind and control (and text, when given) at or after `from`;
// events.size() when there is none.
std::size_t find_event(const std::vector<WindowEvent>& events, WindowEvent::Kind kind, int control_id,
                       const std::string* text = nullptr, std::size_t from = 0);
// The first ProgramStarted or ShellOpened event (`kind`) whose text holds `part`;
// events.size() when there is none.
std::size_t find_start(const std::vector<WindowEvent>& events, WindowEvent::Kind kind, const std::string& part);

// Milliseconds from `earlier` to `later` (negative when `later` is earlier).
double milliseconds_between(std::int64_t earlier, std::int64_t later);

}  // namespace qztest
