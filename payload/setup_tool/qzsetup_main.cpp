// Placeholder of the family's setup tool (x86 and the x64 copy of the "64" folder); the
// uninstall entry takes its icon from it. It only says what it is.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBoxA(nullptr, "qZ Project setup tool (placeholder): this build changes no settings.",
                "qZ Project", MB_OK);
    return 0;
}
