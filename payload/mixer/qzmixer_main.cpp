// Stand-in of the qZ mixer. It does no mixing: it records the command line it was started
// with and ends at once, so that tests can see how the installer, the autorun value and the
// file associations start it.
//
// Record: the command line exactly as the process received it (GetCommandLineA, GBK bytes),
// followed by CR LF, appended to "qzmixer-commands.log" in the folder that holds the
// program itself. One line per start; starts at the same time each append a whole line.
#include "win32_handles.h"

#include <windows.h>

#include <string>

namespace {

std::wstring own_folder() {
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

void append_line(const std::wstring& file, const std::string& line) {
    qz::UniqueHandle log(CreateFileW(file.c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log) return;
    std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(log.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    append_line(own_folder() + L"qzmixer-commands.log", GetCommandLineA());
    return 0;
}
