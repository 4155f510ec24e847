/*
 * Takes the note file's name from QZ_EXIT_CODE_FILE when constructed and removes the variable so
 * that started programs do not inherit it. ended_with then replaces that file's content with the
 * code and a newline, and returns the code unchanged whether or not it was written.
 */
#include "exit_code_note.h"

#include "win32_handles.h"

#include <windows.h>

#include <cstdio>

namespace qztest {

namespace {
const wchar_t kFileVariable[] = L"QZ_EXIT_CODE_FILE";
}

ExitCodeNote::ExitCodeNote() {
    const DWORD size = GetEnvironmentVariableW(kFileVariable, nullptr, 0);
    if (size == 0) return;
    file_.resize(size);
    // The first call's size counts the terminating zero, but the second call returns the length
    // without it, so this resize drops the zero.
    file_.resize(GetEnvironmentVariableW(kFileVariable, file_.data(), size));
    SetEnvironmentVariableW(kFileVariable, nullptr);
}

int ExitCodeNote::ended_with(int code) const {
    if (file_.empty()) return code;
    // What the program printed is out before the note says it ended.
    std::fflush(nullptr);
    qz::UniqueHandle file(CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
        const std::string text = std::to_string(code) + "\n";
        DWORD written = 0;
        WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    return code;
}

}  // namespace qztest
