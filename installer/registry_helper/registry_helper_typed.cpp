// The typed writes and reads: each converts between its kind of value and the bytes that
// reg_set_value and reg_get_value move. No read looks at the stored type.
#include "registry_helper.h"

#include <algorithm>

namespace qz {

namespace {

// The pair that reg_set_multi_string reads as the break between two strings.
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';

// The bytes up to the first zero, or all of them.
Text text_up_to_zero(const RegistryData& data) {
    // Each byte is compared with 0; with no zero, `zero` is end and every byte is kept:
    // 'a','b',0,'c' gives "ab".
    auto zero = std::find(data.begin(), data.end(), 0);
    return Text(data.begin(), zero);
}

}  // namespace

bool RegistryHelper::reg_set_dword(const Text& full_key_path, const Text& value_name,
                                   std::int32_t value) {
    // Shifting the unsigned copy keeps the shifts well defined; bytes go least significant first,
    // so -2 (0xFFFFFFFE) is stored as FE FF FF FF.
    auto bits = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    return reg_set_value(full_key_path, value_name, ByteBlock(bytes), REG_DWORD);
}

std::int32_t RegistryHelper::reg_get_number(const Text& full_key_path, const Text& value_name) {
    RegistryData data = reg_get_value(full_key_path, value_name);
    std::uint32_t bits = 0;
    // At most the first four bytes are joined, lowest first; fewer bytes leave the high ones zero:
    // 01 02 gives 513, empty data gives 0.
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i) bits |= std::uint32_t{data[i]} << (8 * i);
    return static_cast<std::int32_t>(bits);
}

bool RegistryHelper::reg_set_binary(const Text& full_key_path, const Text& value_name,
                                    ByteBlock data) {
    return reg_set_value(full_key_path, value_name, data, REG_BINARY);
}

RegistryData RegistryHelper::reg_get_binary(const Text& full_key_path, const Text& value_name) {
    return reg_get_value(full_key_path, value_name);
}

bool RegistryHelper::reg_set_string(const Text& full_key_path, const Text& value_name,
                                    const Text& text) {
    // text_bytes leaves out the terminating zero, so the bytes handed on end with the last
    // character.
    return reg_set_value(full_key_path, value_name, text_bytes(text), REG_SZ);
}

Text RegistryHelper::reg_get_string(const Text& full_key_path, const Text& value_name) {
    return text_up_to_zero(reg_get_value(full_key_path, value_name));
}

bool RegistryHelper::reg_set_multi_string(const Text& full_key_path, const Text& value_name,
                                          const Text& lines) {
    Text strings;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only a carriage return followed at once by a line feed separates two strings; a lone one
        // is kept as a character: "a\r\nb" becomes 'a',0,'b'.
        if (lines[i] == CarriageReturn && i + 1 < lines.size() && lines[i + 1] == LineFeed) {
            strings += '\0';
            ++i;
        } else {
            strings += lines[i];
        }
    }
    // One zero ends the last string and the second ends the list: "a\r\nb" gives a,0,b,0,0, and
    // empty input gives just two zeros.
    strings.append(2, '\0');
    return reg_set_value(full_key_path, value_name, text_bytes(strings), REG_MULTI_SZ);
}

Text RegistryHelper::reg_get_multi_string(const Text& full_key_path, const Text& value_name) {
    Text lines;
    // Every zero becomes a line break, the list's closing zeros too: a,0,b,0,0 reads back as
    // "a\r\nb\r\n\r\n".
    for (std::uint8_t byte : reg_get_value(full_key_path, value_name)) {
        if (byte == 0) {
            lines += "\r\n";
        } else {
            lines += static_cast<char>(byte);
        }
    }
    return lines;
}

bool RegistryHelper::reg_set_expand_string(const Text& full_key_path, const Text& value_name,
                                           const Text& text) {
    return reg_set_value(full_key_path, value_name, text_bytes(text), REG_EXPAND_SZ);
}

Text RegistryHelper::reg_get_expand_string(const Text& full_key_path, const Text& value_name) {
    // Nothing is expanded here; the text comes back as stored, up to its first zero.
    return text_up_to_zero(reg_get_value(full_key_path, value_name));
}

}  // namespace qz
