// presetfx.exe itself: its image and what one run leaves in the registry.
#include "mx8_checks.h"
#include "test_handles.h"

#include <gtest/gtest.h>

#include <string>

using namespace qztest;

namespace {

std::string presetfx() { return built_program("presetfx.exe"); }

TEST(PresetfxImage, IsA32BitWindowProgramAskingForAdministratorRights) {
    Bytes image = read_file(presetfx());
    ASSERT_GT(image.size(), 0x200u);
    // The DOS header keeps the offset of the PE signature as a little-endian 32-bit number at
    // 0x3C; the size check above keeps these four reads inside the image.
    std::uint32_t pe = image[0x3C] | image[0x3D] << 8 | image[0x3E] << 16 | image[0x3F] << 24;
    ASSERT_EQ(std::string(image.begin() + pe, image.begin() + pe + 4), std::string("PE\0\0", 4));
    // The machine field follows the four-byte signature.
    EXPECT_EQ(image[pe + 4] | image[pe + 5] << 8, IMAGE_FILE_MACHINE_I386);
    // The optional header begins after the signature (4 bytes) and the file header (20 bytes), so
    // at pe + 24.
    std::uint32_t optional = pe + 24;
    EXPECT_EQ(image[optional] | image[optional + 1] << 8, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    // In a 32-bit optional header the subsystem word sits at offset 68, so a console program fails
    // here.
    EXPECT_EQ(image[optional + 68] | image[optional + 69] << 8, IMAGE_SUBSYSTEM_WINDOWS_GUI);

    // Loaded as a data file, so the image is mapped only for its resources and none of its code
    // runs.
    LoadedModule module(LoadLibraryExA(presetfx().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module);
    // Type 24 is the manifest resource type, and ID 1 is the manifest Windows reads when it starts
    // an executable.
    HRSRC manifest = FindResourceA(module.get(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(manifest, nullptr);
    std::string text(static_cast<const char*>(LockResource(LoadResource(module.get(), manifest))),
                     SizeofResource(module.get(), manifest));
    EXPECT_NE(text.find("level=\"requireAdministrator\""), std::string::npos) << text;
    module.reset();

    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(presetfx().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(presetfx().c_str(), 0, size, info.data()));
    char* name = nullptr;
    UINT length = 0;
    // Only the string table of block 080404b0 is asked for, so an image whose version strings sit
    // in another block fails the assert.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\080404b0\\OriginalFilename",
                               reinterpret_cast<void**>(&name), &length));
    EXPECT_STREQ(name, "presetfx.exe");
}

TEST(PresetfxRun, WritesTheTwelveRecordsAndEndsWithZero) {
    ScratchKey key(HKEY_CURRENT_USER, mx8_checks::Key);
    // The run must end with exit code 0; the path is quoted so that a folder with blanks stays one
    // argument.
    EXPECT_EQ(run_and_wait("\"" + presetfx() + "\""), 0);
    mx8_checks::expect_twelve_records();
    mx8_checks::expect_chinese_value_names();
    // Exactly twelve names: the run adds nothing beyond the records.
    EXPECT_EQ(value_names(HKEY_CURRENT_USER, mx8_checks::Key).size(), 12u);
}

TEST(PresetfxRun, ASecondRunLeavesTheSameValuesAndKeepsOthers) {
    ScratchKey key(HKEY_CURRENT_USER, mx8_checks::Key);
    // A value of the test's own, present before both runs, must survive them.
    ASSERT_TRUE(write_value(HKEY_CURRENT_USER, mx8_checks::Key, "own", REG_DWORD, dword_bytes(5)));
    EXPECT_EQ(run_and_wait("\"" + presetfx() + "\""), 0);
    EXPECT_EQ(run_and_wait("\"" + presetfx() + "\" ignored arguments"), 0);
    mx8_checks::expect_twelve_records();
    // The twelve records plus "own", so the second run added no copies.
    EXPECT_EQ(value_names(HKEY_CURRENT_USER, mx8_checks::Key).size(), 13u);
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, mx8_checks::Key, "own").data, dword_bytes(5));
}

// The plugins key is volatile, so the records' key below it, a lasting one, cannot be made:
// no record is written, and the run ends with 1 instead of a silent 0.
TEST(PresetfxRun, EndsWithOneWhenTheRecordsAreRefused) {
    const std::string plugins = "Software\\qZ\\Plugins";
    ScratchKey volatile_plugins(HKEY_CURRENT_USER, plugins);
    ASSERT_TRUE(create_key(HKEY_CURRENT_USER, plugins, REG_OPTION_VOLATILE));
    qz::RegKey probe;
    // RegCreateKeyA makes a lasting key, so its refusal here confirms the setup before presetfx is
    // judged by it.
    ASSERT_NE(RegCreateKeyA(HKEY_CURRENT_USER, mx8_checks::Key, probe.put()), ERROR_SUCCESS)
        << "the volatile parent should refuse a lasting key";

    EXPECT_EQ(run_and_wait("\"" + presetfx() + "\""), 1);
    // The refused key leaves nothing behind for a later run to find.
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, mx8_checks::Key));
}

}  // namespace
