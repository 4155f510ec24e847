#include "machine_load.h"

#include "win32_handles.h"

#include <cstdlib>

namespace qzbench {

std::optional<double> one_minute_load() {
    // Linux makes the file's text as it is read; its size shows as zero, so one read of more
    // than its line ("0.52 0.58 0.59 1/468 12345\n") takes it whole.
    qz::UniqueHandle file(CreateFileA("Z:\\proc\\loadavg", GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    char text[128] = {};
    DWORD got = 0;
    if (!file || !ReadFile(file.get(), text, sizeof(text) - 1, &got, nullptr)) return std::nullopt;
    char* end = nullptr;
    double load = std::strtod(text, &end);
    if (end == text || *end != ' ' || load < 0) return std::nullopt;
    return load;
}

}  // namespace qzbench
