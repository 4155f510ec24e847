// A program that imports the common controls library, as the installer once did: the import
// table test must refuse it.
#include <windows.h>
#include <commctrl.h>

int main() {
    InitCommonControls();
    return 0;
}
