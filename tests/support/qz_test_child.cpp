// A child program for the tests: each mode does one observable thing.
//   sleep <ms> <file>          sleeps, then writes "done" to the file
//   wait-event <name> <file>   waits until the test sets the named event, then writes "done"
//                              to the file ("not told" when two minutes passed without it)
//   exit <code>                ends with that exit code
//   record                     appends its command line, current folder and show state to
//                              the file named by QZ_RECORD_FILE
//   message-box <title|->      shows the operations' message box, ends with its result
//   end-program <file>         a window with an exit routine; a worker ends the program (7)
//   close-window <file>        a window with an exit routine; the window is closed
//   missing-function <file>    WOW64 functions looked up where they do not exist
// Fixture modes play another process's part; their last argument names an event they set
// once in place, and they run until they are ended:
//   hold <file> <event>                          holds the file open, shared for reading only
//   keep-replacing <source> <target> <event>     copies source over target whenever it can
#include "program_lifecycle.h"
#include "append_line.h"
#include "system_operations.h"
#include "win32_handles.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

using qztest::append_line;

std::string record_file;

DWORD window_thread = 0;

void exit_routine() {
    append_line(record_file, GetCurrentThreadId() == window_thread ? "exit routine on window thread"
                                                                   : "exit routine on other thread");
}

HWND make_window() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "qzTestChild";
    RegisterClassA(&wc);
    window_thread = GetCurrentThreadId();
    return CreateWindowA("qzTestChild", "qzTestChild", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

int run_message_loop(HWND window) {
    MSG msg;
    while (IsWindow(window) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

// The worker starts before the window's thread runs its message loop; the end request is a
// sent message, which waits until the loop takes it.
DWORD WINAPI end_from_worker(void*) { qz::end_program(7); }

int program_with_window(const std::string& file, bool end_from_other_thread) {
    record_file = file;
    qz::start_program();
    qz::register_exit_routine(exit_routine);
    HWND window = make_window();
    qz::attach_program_window(window);
    if (end_from_other_thread) {
        qz::UniqueHandle worker(CreateThread(nullptr, 0, end_from_worker, nullptr, 0, nullptr));
    } else {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    run_message_loop(window);
    qz::finish_program();
    return 0;
}

void tell_in_place(const char* event_name) {
    qz::UniqueHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, event_name));
    if (event) SetEvent(event.get());
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "sleep" && argc > 3) {
        Sleep(static_cast<DWORD>(std::atoi(argv[2])));
        append_line(argv[3], "done");
        return 0;
    }
    if (mode == "wait-event" && argc > 3) {
        qz::UniqueHandle event(OpenEventA(SYNCHRONIZE, FALSE, argv[2]));
        bool told = event && WaitForSingleObject(event.get(), 120000) == WAIT_OBJECT_0;
        event.reset();
        append_line(argv[3], told ? "done" : "not told");
        return 0;
    }
    if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
    if (mode == "record") {
        const char* file = std::getenv("QZ_RECORD_FILE");
        if (!file) return 2;
        STARTUPINFOA startup{};
        GetStartupInfoA(&startup);
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        append_line(file, std::string("command line: ") + GetCommandLineA());
        append_line(file, std::string("folder: ") + folder);
        append_line(file, "show: " + std::to_string((startup.dwFlags & STARTF_USESHOWWINDOW)
                                                        ? startup.wShowWindow
                                                        : -1));
        return 0;
    }
    if (mode == "message-box" && argc > 2) {
        std::string title = argv[2];
        return title == "-" ? qz::show_message_box("消息正文", 0)
                            : qz::show_message_box("消息正文", qz::MessageErrorIcon, title);
    }
    if (mode == "end-program" && argc > 2) return program_with_window(argv[2], true);
    if (mode == "close-window" && argc > 2) return program_with_window(argv[2], false);
    if (mode == "hold" && argc > 3) {
        qz::UniqueHandle file(CreateFileA(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) return 4;
        tell_in_place(argv[3]);
        for (;;) Sleep(INFINITE);
    }
    if (mode == "keep-replacing" && argc > 4) {
        for (bool told = false;;) {
            if (CopyFileA(argv[2], argv[3], FALSE) && !told) {
                tell_in_place(argv[4]);
                told = true;
            }
            SwitchToThread();
        }
    }
    if (mode == "missing-function" && argc > 2) {
        record_file = argv[2];
        qz::register_exit_routine(exit_routine);
        qz::testing::use_kernel32_module(GetModuleHandleA("user32.dll"));
        qz::is_64bit_windows();
        return 3;  // not reached: the lookup stops the program
    }
    return 100;
}
