/*
 * Reads values back from the registry through qztest's value_names, subkey_names and read_value,
 * and reshapes them for the plugin tests. It returns one key's values as a map, flattens a whole
 * tree into one map, extracts the text of a REG_SZ value and checks GUID texts. letter_case
 * expects a text that already passes guid_form, since it cuts fixed offsets out of it. utf8_to_gbk
 * converts through UTF-16 with the Windows conversion calls.
 */
#include "plugin_test_support.h"

#include <algorithm>
#include <cctype>

namespace plugin_test {

using namespace qztest;

Values values_of(HKEY root, const std::string& key) {
    Values values;
    for (const std::string& name : value_names(root, key)) values[name] = read_value(root, key, name);
    return values;
}

Values snapshot_tree(HKEY root, const std::string& key) {
    Values all;
    for (auto& [name, value] : values_of(root, key)) all[name] = value;
    for (const std::string& sub : subkey_names(root, key)) {
        // Recurses depth first, adding one "sub\" prefix per level, so value V in key a\b below
        // the root becomes "a\b\V".
        for (auto& [name, value] : snapshot_tree(root, key + "\\" + sub)) all[sub + "\\" + name] = value;
    }
    return all;
}

std::string stored_text(const StoredValue& value) {
    // Only a REG_SZ whose stored bytes end in a zero counts. An empty text written with its zero
    // also comes back empty.
    if (!value.exists || value.type != REG_SZ || value.data.empty() || value.data.back() != 0) return {};
    return std::string(value.data.begin(), value.data.end() - 1);
}

bool guid_form(std::string_view text) {
    static constexpr std::size_t Groups[] = {8, 4, 4, 4, 12};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '-') return false;
            ++at;
        }
        // For example, "750A0C48-F76C-4afe-9FF9-E139C13D7B38" passes with at ending at 36. Braces
        // fail on the first character, and trailing text fails the final length check.
        for (std::size_t n = 0; n < Groups[i]; ++n, ++at) {
            if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at]))) return false;
        }
    }
    return at == text.size();
}

LetterCase letter_case(std::string_view guid) {
    auto has = [](std::string_view part, int (*test)(int)) {
        return std::any_of(part.begin(), part.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
    };
    if (!has(guid, std::isupper)) return LetterCase::Lower;
    if (!has(guid, std::islower)) return LetterCase::Upper;
    // Offsets 14 to 17 are the third group of the 8-4-4-4-12 form, which is why guid_form must
    // hold first.
    std::string_view third = guid.substr(14, 4);
    std::string outside = std::string(guid.substr(0, 14)) + std::string(guid.substr(18));
    if (!has(third, std::isupper) && !has(outside, std::islower)) return LetterCase::UpperWithLowerThirdGroup;
    return LetterCase::Mixed;
}

std::string utf8_to_gbk(std::string_view utf8) {
    int wide_length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wide_length);
    // The explicit lengths mean no terminating zero is converted, so the result holds only the
    // text's bytes. 936 is the GBK code page.
    int length = WideCharToMultiByte(936, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
    std::string gbk(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(936, 0, wide.data(), wide_length, gbk.data(), length, nullptr, nullptr);
    return gbk;
}

}  // namespace plugin_test
