// Owners for the Win32 resources that only the tests hold, made from the programs' own owner
// template (win32_handles.h) so that every handle of the tests is given back the same way.
#pragma once

#include "win32_handles.h"

#include <windows.h>

namespace qztest {

using qz::FindHandle;
// A loaded library.
using LoadedModule = qz::UniqueResource<HMODULE, &FreeLibrary>;
// A window the test made itself.
using OwnWindow = qz::UniqueResource<HWND, &DestroyWindow>;

}  // namespace qztest
