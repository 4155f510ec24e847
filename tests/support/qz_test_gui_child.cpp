// A window program that owns a window but never reads its messages, so it never becomes
// idle for input. It waits until the test sets the event named first on its command line
// (two minutes at most), then writes "ended" to the file named after it and ends.
//   qz_test_gui_child <event name> <file>
#include "append_line.h"
#include "win32_handles.h"

#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc < 3) return 2;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "qzTestGuiChild";
    RegisterClassA(&wc);
    CreateWindowA("qzTestGuiChild", "qzTestGuiChild", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                  nullptr, instance, nullptr);
    if (qz::UniqueHandle event(OpenEventA(SYNCHRONIZE, FALSE, __argv[1])); event) {
        WaitForSingleObject(event.get(), 120000);
    }
    qztest::append_line(__argv[2], "ended");
    return 0;
}
