// A window program that owns a window but never reads its messages, so it never becomes
// idle for input; it ends after the milliseconds given on its command line.
#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "qzTestGuiChild";
    RegisterClassA(&wc);
    CreateWindowA("qzTestGuiChild", "qzTestGuiChild", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                  nullptr, instance, nullptr);
    Sleep(static_cast<DWORD>(std::atoi(command_line)));
    return 0;
}
