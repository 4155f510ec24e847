#include "system_operations.h"
#include "win32_handles.h"

#include <vector>

namespace qz {

namespace {

// The system folder (GetSystemDirectory), without a backslash at its end.
Text system_folder() {
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? Text() : Text(folder, length);
}

}  // namespace

bool run_command_line(const Text& command_line, bool wait, ShowMode show) {
    if (command_line.empty()) return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show == ShowMode::Hidden ? SW_HIDE : SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into the command line.
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    // Not the installer's current folder (a downloads folder, say): Windows looks there for a
    // DLL that the started program lacks in the system folders.
    const Text folder = system_folder();
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        return false;
    }
    UniqueHandle process_handle(process.hProcess);
    UniqueHandle thread_handle(process.hThread);
    if (wait) {
        WaitForSingleObject(process_handle.get(), INFINITE);
    } else {
        WaitForInputIdle(process_handle.get(), 1000);
    }
    return true;
}

Text quoted_system_program(const char* file_name) {
    const Text folder = system_folder();
    return folder.empty() ? Text() : "\"" + folder + "\\" + file_name + "\"";
}

Text command_processor_line(const Text& command) {
    const Text processor = quoted_system_program("cmd.exe");
    // Without the system folder there is no command processor to name: an empty line runs nothing.
    return processor.empty() ? Text() : processor + " /d /c \"" + command + "\"";
}

void sleep_ms(int milliseconds) {
    Sleep(milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds));
}

}  // namespace qz
