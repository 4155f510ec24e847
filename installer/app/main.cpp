// qZ-Audio-driver: the installer's window program.
#include "installer_main.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return qz::run_installer(); }
