// Placeholder of the family's uninstaller: the payload carries it so that the uninstall
// entry and the start-menu shortcut point at a program; it only says what it is.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBoxA(nullptr, "qZ Project uninstaller (placeholder): this build removes nothing.",
                "qZ Project", MB_OK);
    return 0;
}
