#include "system_operations.h"
#include "program_lifecycle.h"

namespace qz {

namespace {

using GetSystemWow64DirectoryAFn = UINT(WINAPI*)(LPSTR, UINT);
using Wow64DisableFn = BOOL(WINAPI*)(PVOID*);
using Wow64RevertFn = BOOL(WINAPI*)(PVOID);

HMODULE kernel32_module = nullptr;

HMODULE kernel32() {
    if (!kernel32_module) kernel32_module = GetModuleHandleA("kernel32.dll");
    return kernel32_module;
}

// These functions are missing on Windows releases older than WOW64; the program cannot
// decide what to install there, so it stops with the loader's own wording and -1.
template <class Fn>
Fn kernel32_function(const char* name) {
    FARPROC proc = GetProcAddress(kernel32(), name);
    if (!proc) {
        Text message = Text("无法定位程序输入点 ") + name + " 于动态链接库 kernel32.dll 上。";
        MessageBoxA(nullptr, message.c_str(), "qZ Audio Driver", MB_OK | MB_ICONERROR);
        ExitProcess(static_cast<UINT>(-1));
    }
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

thread_local PVOID saved_redirection = nullptr;

}  // namespace

bool is_64bit_windows() {
    static auto get_wow64_directory =
        kernel32_function<GetSystemWow64DirectoryAFn>("GetSystemWow64DirectoryA");
    char buffer[255];
    return get_wow64_directory(buffer, sizeof(buffer)) > 0;
}

void set_wow64_redirection(int state) {
    if (state == 0) {
        static auto disable =
            kernel32_function<Wow64DisableFn>("Wow64DisableWow64FsRedirection");
        disable(&saved_redirection);
    } else {
        static auto revert = kernel32_function<Wow64RevertFn>("Wow64RevertWow64FsRedirection");
        revert(saved_redirection);
    }
}

namespace testing {
void use_kernel32_module(HMODULE module) { kernel32_module = module; }
}  // namespace testing

}  // namespace qz
