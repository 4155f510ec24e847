// qz_dll_search_library.dll: a DLL of our own, which Wine has no built-in copy of, for the
// test of where a program started as the installer starts finds a DLL that it loads by name
// (dll_search_test.cpp). The tests copy it under names of their own.
#include <windows.h>

extern "C" __declspec(dllexport) int qz_dll_search_library_mark() { return 1; }
