/*
 * Hooks this program's own call of shell32's ShellExecuteA: record_shell_execute_calls finds the
 * import address table slot holding the function's address, stores the recorder and the real
 * function in the two file-level pointers, and writes recording_shell_execute into the slot. From
 * then on each call through that import is turned into one line for the recorder and then passed
 * on unchanged, returning the shell's result. The pointers are set before the slot changes, since
 * the replacement reads both on every call.
 */
#include "shell_execute_recorder.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>

namespace qztest {

namespace {

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

CallRecorder recorder = nullptr;
ShellExecuteFunction shell_execute = nullptr;

// A null argument shows as none and any other is quoted, so null and empty text stay apart in the
// line.
std::string shown(const char* text) { return text ? "\"" + std::string(text) + "\"" : "none"; }

HINSTANCE WINAPI recording_shell_execute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                         LPCSTR folder, INT show) {
    recorder("ShellExecuteA verb=" + shown(verb) + " file=" + shown(file) + " parameters=" +
             shown(parameters) + " folder=" + shown(folder) + " show=" + std::to_string(show));
    return shell_execute(owner, verb, file, parameters, folder, show);
}

// The slot of this program's import address table that holds `function`, found by the address
// the loader put there.
void** import_slot(const char* module_name, void* function) {
    // The null module handle is the program's own executable, so only its imports are searched,
    // not those of its DLLs.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        if (_stricmp(reinterpret_cast<const char*>(base + module->Name), module_name) != 0) continue;
        // FirstThunk points at the table the loader filled with addresses; the walk ends at its
        // null entry and matches by address, not by imported name.
        for (auto* slot = reinterpret_cast<void**>(base + module->FirstThunk); *slot; ++slot) {
            if (*slot == function) return slot;
        }
    }
    return nullptr;
}

}  // namespace

bool record_shell_execute_calls(CallRecorder record) {
    HMODULE shell32 = GetModuleHandleA("shell32.dll");
    void* function = shell32 ? reinterpret_cast<void*>(GetProcAddress(shell32, "ShellExecuteA")) : nullptr;
    void** slot = function ? import_slot("shell32.dll", function) : nullptr;
    if (!slot) return false;
    recorder = record;
    shell_execute = reinterpret_cast<ShellExecuteFunction>(function);
    DWORD protection = 0;
    // Import table pages may be read-only; the one slot is made writable and its earlier
    // protection is put back after the write.
    if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection)) return false;
    *slot = reinterpret_cast<void*>(&recording_shell_execute);
    VirtualProtect(slot, sizeof(*slot), protection, &protection);
    return true;
}

}  // namespace qztest
