// Checks of the twelve MX8 preset values in the registry against the written-out records.
#pragma once

#include "wine_test_support.h"

#include <string>

namespace mx8_checks {

constexpr const char* Key = "SOFTWARE\\qZ\\Plugins\\1175058b-a0df-4960-bdfb-0d4d2b3fd750";

qztest::Bytes from_hex(const char* hex);
// The key and every one of the twelve values present under their names exactly, REG_BINARY,
// byte for byte as written out.
void expect_twelve_records();
// The value names as Unicode, as a program of another code page reads them.
void expect_chinese_value_names();

}  // namespace mx8_checks
