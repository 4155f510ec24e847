// Appends one line (and CR LF) to a record file that child programs of the tests keep; other
// processes may read the file meanwhile. Failures are silent: the test reading the record sees
// what is missing.
#pragma once

#include <windows.h>

#include <string>

namespace qztest {

inline void append_line(const std::string& file, const std::string& line) {
    HANDLE handle = CreateFileA(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(handle);
}

}  // namespace qztest
