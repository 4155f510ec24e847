// presetfx: writes the twelve MX8 mixer presets into the current user's registry and ends.
// It has no window, no console and no input; its exit code is all a caller learns: 0 when
// every record was written, 1 when one or more were not (the others are still written).
#include "mx8_presets.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return qz::write_mx8_presets() ? 0 : 1;
}
