#include "blob_sample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// embed_sample.bin: "embedded", a zero byte, "bytes", FF 5C 00, the 256 byte values in order,
// and a last FF (274 bytes: not a multiple of the section's alignment).
namespace {

std::vector<std::uint8_t> sample_bytes() {
    std::vector<std::uint8_t> bytes;
    for (char c : std::string("embedded")) bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0x00);
    for (char c : std::string("bytes")) bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.insert(bytes.end(), {0xFF, 0x5C, 0x00});
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(0xFF);
    return bytes;
}

}  // namespace

TEST(EmbedBlob, TheImageCarriesTheFileByteForByte) {
    auto block = qz::blobs::sample();
    std::vector<std::uint8_t> carried(block.begin(), block.end());
    std::vector<std::uint8_t> expected = sample_bytes();
    EXPECT_EQ(carried, expected);
}
