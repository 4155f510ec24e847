// presetfx: writes the twelve MX8 mixer presets into the current user's registry and ends.
// It has no window, no console and no input.
#include "mx8_presets.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    qz::write_mx8_presets();
    return 0;
}
