// Appends one line (and CR LF) to a record file that child programs of the tests keep; other
// processes may read the file meanwhile. Failures are silent: the test reading the record sees
// what is missing.
#pragma once

#include "win32_handles.h"

#include <windows.h>

#include <string>

namespace qztest {

inline void append_line(const std::string& file, const std::string& line) {
    qz::UniqueHandle handle(CreateFileA(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return;
    std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(handle.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace qztest
