/*
 * Finds backslashes and patterns by stepping one GBK character at a time, so that only bytes
 * starting a character are ever compared, and converts texts to and from wide strings with the
 * ANSI code page. Each conversion calls Windows twice: first to count the output, then to fill a
 * string of that size.
 */
#include "gbk_text.h"

#include <windows.h>

namespace qz {

std::size_t gbk_first_backslash(std::string_view text) {
    // A lead byte moves i by two, so its trail byte is skipped: for bytes 0x95, '\\', '\\' the
    // loop visits 0 and 2 and returns 2.
    for (std::size_t i = 0; i < text.size(); i += gbk_char_length(text, i)) {
        if (text[i] == '\\') return i;
    }
    return std::string_view::npos;
}

std::size_t gbk_last_backslash(std::string_view text) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); i += gbk_char_length(text, i)) {
        if (text[i] == '\\') found = i;
    }
    return found;
}

std::size_t gbk_find(std::string_view text, std::string_view pattern) {
    // The condition keeps the pattern inside the text, so a pattern longer than the text gives
    // npos without any compare.
    for (std::size_t i = 0; i + pattern.size() <= text.size(); i += gbk_char_length(text, i)) {
        if (text.compare(i, pattern.size(), pattern) == 0) return i;
    }
    return std::string_view::npos;
}

std::wstring ansi_to_wide(std::string_view text) {
    if (text.empty()) return std::wstring();
    // With no buffer the call returns the count needed; when it fails it returns 0, and the result
    // is an empty string.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

Text wide_to_ansi(std::wstring_view text) {
    if (text.empty()) return Text();
    int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                     0, nullptr, nullptr);
    Text narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                        nullptr, nullptr);
    return narrow;
}

}  // namespace qz
