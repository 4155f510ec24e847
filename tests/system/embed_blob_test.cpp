#include "blob_sample.h"

#include <gtest/gtest.h>

#include <string>

TEST(EmbedBlob, TheImageCarriesTheFileByteForByte) {
    auto block = qz::blobs::sample();
    std::string bytes(reinterpret_cast<const char*>(block.data()), block.size());
    EXPECT_EQ(bytes, std::string("embedded\\0bytes\\xff"));
}
