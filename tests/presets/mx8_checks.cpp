/*
 * Compares what the MX8 preset writer leaves under the plugin key with the golden records.
 * expect_twelve_records reads each value by its GBK byte name, decoded from hex, and checks its
 * type and bytes. expect_chinese_value_names lists the same key through the wide API and looks for
 * each Unicode name. Both expect the key to exist already, so they run after the writer or
 * presetfx.
 */
#include "mx8_checks.h"
#include "mx8_golden.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mx8_checks {

// Turns pairs of hex digits into bytes, e.g. "d3fe" into {0xD3, 0xFE}. A lone last digit is
// dropped because the loop needs both characters of a pair, and stoi throws on a pair that is not
// hex.
qztest::Bytes from_hex(const char* hex) {
    qztest::Bytes bytes;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    }
    return bytes;
}

void expect_twelve_records() {
    // Names as the registry lists them: reading a key or a value ignores letter case.
    std::string software = qztest::key_path_as_stored(HKEY_CURRENT_USER, "Software");
    // Compares the key's spelling as stored, which a case-ignoring open would not catch.
    EXPECT_EQ(qztest::key_path_as_stored(HKEY_CURRENT_USER, Key),
              software + "\\qZ\\Plugins\\1175058b-a0df-4960-bdfb-0d4d2b3fd750");
    std::vector<std::string> names = qztest::value_names(HKEY_CURRENT_USER, Key);
    for (const auto& record : mx8_golden::Records) {
        qztest::Bytes gbk_name = from_hex(record.name_gbk_hex);
        std::string name(gbk_name.begin(), gbk_name.end());
        // A count of exactly one also fails when the name appears twice.
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << "a value named " << record.name_gbk_hex;
        qztest::StoredValue stored = qztest::read_value(HKEY_CURRENT_USER, Key, name);
        // ASSERT ends the check at the first missing value, since its type and data would mean
        // nothing.
        ASSERT_TRUE(stored.exists) << record.name_gbk_hex;
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_BINARY)) << record.name_gbk_hex;
        EXPECT_EQ(stored.data, from_hex(record.bytes_hex)) << record.name_gbk_hex;
    }
}

void expect_chinese_value_names() {
    const wchar_t* expected[] = {
        L"闭麦听歌看电影", L"聊天无音乐模式", L"开音响聊天模式", L"唱歌模式大混响",
        L"唱歌模式小混响", L"主持闪避小混响", L"主持闪避大混响", L"变声效果无混响",
        L"变声效果带混响", L"静音-以下模式需要搭配相关软件使用", L"600种机架效果", L"SAM机架效果",
    };
    qz::RegKey key;
    // The wide API returns names as UTF-16, whatever the process's code page.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER,
                            L"SOFTWARE\\qZ\\Plugins\\1175058b-a0df-4960-bdfb-0d4d2b3fd750", 0,
                            KEY_READ, key.put()),
              ERROR_SUCCESS);
    std::vector<std::wstring> names;
    // RegEnumValueW overwrites length with the name's length, without its terminating zero. It is
    // therefore reset on each pass, and the string is built without the zero. The loop stops at
    // the first failure, normally when no values are left.
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD length = 512;
        if (RegEnumValueW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    for (const wchar_t* name : expected) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << "missing a value named by Unicode text of " << wcslen(name) << " characters";
    }
}

}  // namespace mx8_checks
