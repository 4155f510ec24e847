// Owners for the Win32 resources that only the tests hold, made from the programs' own owner
// template (win32_handles.h) so that every handle of the tests is given back the same way.
#pragma once

#include "win32_handles.h"

#include <windows.h>

namespace qztest {

// A file search (FindFirstFile), which fails with INVALID_HANDLE_VALUE.
using FindHandle = qz::UniqueResource<HANDLE, &FindClose, &qz::valid_handle>;
// A loaded library.
using LoadedModule = qz::UniqueResource<HMODULE, &FreeLibrary>;
// A window the test made itself.
using OwnWindow = qz::UniqueResource<HWND, &DestroyWindow>;

}  // namespace qztest
