// Texts of the programs: zero-terminated 8-bit strings in GBK (code page 936), in which a
// byte of 0x80 or above starts a two-byte character whose second byte may be anything,
// a backslash included. Searches step over such characters so that a trail byte is never
// matched on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qz {

using Text = std::string;
using ByteBlock = std::span<const std::uint8_t>;

inline bool gbk_lead_byte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Length of the character that starts at byte `i`: two bytes for a lead byte, unless the text
// ends right after it. Stepping by it visits every character boundary.
inline std::size_t gbk_char_length(std::string_view text, std::size_t i) {
    return gbk_lead_byte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

// Position of the first or last backslash that is a character of its own, or npos.
std::size_t gbk_first_backslash(std::string_view text);
std::size_t gbk_last_backslash(std::string_view text);

// Position of the first place where `pattern` starts on a character boundary of `text`,
// compared byte for byte (case-sensitive), or npos. An empty pattern matches at 0.
std::size_t gbk_find(std::string_view text, std::string_view pattern);

// Conversions with the system's ANSI code page, for the few places that need wide strings.
std::wstring ansi_to_wide(std::string_view text);
Text wide_to_ansi(std::wstring_view text);

// A view of a text's bytes as a byte block (without the terminating zero).
inline ByteBlock text_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace qz
