// Small readers for the plugin tests: a key's values by name, a whole tree as one snapshot,
// the letter case of a GUID text, and UTF-8 to GBK for the payload's file list.
#pragma once

#include "wine_test_support.h"

#include <map>
#include <string>
#include <string_view>

namespace plugin_test {

using Values = std::map<std::string, qztest::StoredValue>;

// Every value of one key, by name.
Values values_of(HKEY root, const std::string& key);
// Every value below a key, keyed by "<subkey path>\<value name>", subkeys included.
Values snapshot_tree(HKEY root, const std::string& key);

// The text of a REG_SZ value as written with its terminating zero; empty when it is not one.
std::string stored_text(const qztest::StoredValue& value);

bool guid_form(std::string_view text);  // 8-4-4-4-12 hexadecimal digits, no braces
enum class LetterCase { Lower, Upper, UpperWithLowerThirdGroup, Mixed };
LetterCase letter_case(std::string_view guid);

std::string utf8_to_gbk(std::string_view utf8);

}  // namespace plugin_test
