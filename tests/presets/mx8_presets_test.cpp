// The shared preset writer, run in the test's own process.
#include "mx8_checks.h"
#include "mx8_golden.h"
#include "mx8_presets.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

// The family's whole tree goes before and after each test, so that the writer makes every
// key of the path itself.
class Mx8Presets : public ::testing::Test {
protected:
    // A member object, so it is made before and destroyed after each test body.
    ScratchKey family_{HKEY_CURRENT_USER, "Software\\qZ"};
};

TEST_F(Mx8Presets, WritesTheTwelveRecordsIntoAMissingKey) {
    // Confirms the precondition the fixture sets up: the writer must create Software\qZ and every
    // key below it.
    ASSERT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\qZ"));
    qz::write_mx8_presets();
    mx8_checks::expect_twelve_records();
    mx8_checks::expect_chinese_value_names();
    EXPECT_EQ(value_names(HKEY_CURRENT_USER, mx8_checks::Key).size(), 12u);
}

TEST_F(Mx8Presets, RecordsThatMatter) {
    qz::write_mx8_presets();
    // Test numbers count from 1 and the table from 0, so record(5) reads Records[4].
    auto record = [](int number) {
        return read_value(HKEY_CURRENT_USER, mx8_checks::Key, mx8_golden::Records[number - 1].name).data;
    };
    Bytes five = record(5);
    // Every record checked is 336 bytes long.
    ASSERT_EQ(five.size(), 336u);
    EXPECT_EQ(Bytes(five.begin() + 24, five.begin() + 28), (Bytes{0xD3, 0xFE, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(five.begin() + 68, five.begin() + 72), (Bytes{0x64, 0, 0, 0}));
    for (int number = 1; number <= 12; ++number) {
        Bytes r = record(number);
        ASSERT_EQ(r.size(), 336u) << number;
        // The four bytes at 196 hold little-endian 1 in every record except the third, where they
        // are 0.
        EXPECT_EQ(Bytes(r.begin() + 196, r.begin() + 200), dword_bytes(number == 3 ? 0 : 1)) << number;
        // These four bytes at 208 are the same in all twelve records.
        EXPECT_EQ(Bytes(r.begin() + 208, r.begin() + 212), (Bytes{0xCF, 0xB5, 0xCD, 0xB3})) << number;
    }
    // The longest name, 33 GBK bytes with a hyphen-minus after its first two characters.
    std::size_t longest = 0;
    std::string longest_name;
    for (const std::string& name : value_names(HKEY_CURRENT_USER, mx8_checks::Key)) {
        // Strictly greater keeps the first of two equally long names.
        if (name.size() > longest) longest_name = name, longest = name.size();
    }
    EXPECT_EQ(longest, 33u);
    // Each of the two leading characters takes two GBK bytes, so the hyphen is byte 4.
    EXPECT_EQ(longest_name.substr(4, 1), "-");
}

TEST_F(Mx8Presets, WritingAgainChangesNothingAndKeepsOtherValues) {
    const std::uint8_t other[] = {1, 2, 3};
    ASSERT_TRUE(write_value(HKEY_CURRENT_USER, mx8_checks::Key, "我的预设", REG_BINARY, Bytes(other, other + 3)));
    // A text value under a preset's own name. expect_twelve_records below demands REG_BINARY with
    // the golden bytes, so the writer must replace it.
    ASSERT_TRUE(write_text(HKEY_CURRENT_USER, mx8_checks::Key, "闭麦听歌看电影", "x"));
    qz::write_mx8_presets();
    qz::write_mx8_presets();
    mx8_checks::expect_twelve_records();
    // Twelve records plus "我的预设"; the text value shares a record's name and adds nothing to the
    // count.
    EXPECT_EQ(value_names(HKEY_CURRENT_USER, mx8_checks::Key).size(), 13u);
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, mx8_checks::Key, "我的预设"),
              (StoredValue{true, REG_BINARY, {1, 2, 3}}));
}

}  // namespace
