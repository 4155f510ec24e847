// Stand-in for the family's ASIO library. Its registration leaves a trace that shows which
// build was registered, by whom and in what order:
//   HKCU\Software\qZTest\asio  "<x86|x64>" = the library's own path
//                               "runs"      = "<x86|x64> parent=<x86|x64>;" appended per run
// where parent is the bitness of the process that started the registering process.
#include "win32_handles.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>

namespace {

// Per-user key where every registration leaves its trace; it is opened for reading and writing so
// that "runs" can be read and then extended.
const char* const TraceKey = "Software\\qZTest\\asio";

#ifdef _WIN64
const char* const OwnBitness = "x64";
#else
const char* const OwnBitness = "x86";
#endif

// Looks up the module that holds this function, which is the library itself rather than the host
// program; the reference count is unchanged, so nothing has to be freed.
HMODULE own_module() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&own_module), &module);
    return module;
}

// A 64-bit build runs only on 64-bit Windows; a 32-bit build is on 64-bit Windows exactly when it
// runs under WOW64.
bool windows_is_64bit() {
#ifdef _WIN64
    return true;
#else
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

// Walks a process snapshot for this process's entry; 0 when the snapshot fails or no entry
// matches.
DWORD parent_process_id() {
    qz::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    }
    return parent;
}

// "unknown" when the parent cannot be opened (an id of 0 included) or queried; x64 only for a
// process outside WOW64 on 64-bit Windows.
std::string parent_bitness() {
    qz::UniqueHandle parent(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent_process_id()));
    if (!parent) return "unknown";
    BOOL wow64 = FALSE;
    if (!IsWow64Process(parent.get(), &wow64)) return "unknown";
    return windows_is_64bit() && !wow64 ? "x64" : "x86";
}

// At most 4095 bytes are read, so the zeroed buffer keeps its terminator; a missing value reads as
// empty, so the first run starts the list.
std::string read_text(HKEY key, const char* name) {
    char buffer[4096] = {};
    DWORD size = sizeof(buffer) - 1;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS) {
        return std::string();
    }
    return std::string(buffer);
}

// The size counts the terminating zero.
void write_text(HKEY key, const char* name, const std::string& text) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
    qz::RegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, TraceKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS) {
        return E_FAIL;
    }
    char path[MAX_PATH] = {};
    GetModuleFileNameA(own_module(), path, MAX_PATH);
    // The value is named by the bitness, so an x86 and an x64 registration each keep their own
    // path.
    write_text(key.get(), OwnBitness, path);
    // Example: an x86 run started by an x64 process appends "x86 parent=x64;".
    write_text(key.get(), "runs",
               read_text(key.get(), "runs") + OwnBitness + " parent=" + parent_bitness() + ";");
    return S_OK;
}

// Unregistering leaves the trace in place.
extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() { return S_OK; }
