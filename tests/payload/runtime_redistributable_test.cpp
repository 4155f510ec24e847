// The run-time redistributable step, with the stand-in redistributable: it is written to the
// application-data folder and started with /q only when neither product key exists.
// Runs in a private prefix: it moves the application-data folder and writes HKEY_CLASSES_ROOT.
#include "blob_vcredist_x86.h"
#include "runtime_redistributable.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

const std::string ProductKey1 = "Installer\\Products\\6471EC68FFE9C9C3785518AE9830CA43";
const std::string ProductKey2 = "Installer\\Products\\6E815EB96CCE9A53884E7857C57002F0";
// An application-data folder with a blank: started unquoted, Windows would run C:\qz.exe.
const std::string AppDataFolder = "C:\\qz app 数据\\Roaming";
const std::string PlantedProgram = "C:\\qz.exe";
const std::string PlantedLog = "C:\\qzmixer-commands.log";

// The stand-in is started without waiting for its end: its record comes when it comes.
StoredValue wait_for_product_name(const std::string& key_path) {
    StoredValue value;
    eventually([&] { return (value = read_value(HKEY_CLASSES_ROOT, key_path, "ProductName")).exists; });
    return value;
}

class RuntimeRedistributable : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryA("C:\\qz app 数据", nullptr);
        CreateDirectoryA(AppDataFolder.c_str(), nullptr);
        ASSERT_TRUE(set_user_folder("AppData", AppDataFolder));
        delete_tree(HKEY_CLASSES_ROOT, ProductKey1);
        delete_tree(HKEY_CLASSES_ROOT, ProductKey2);
        DeleteFileA(program.c_str());
        DeleteFileA(PlantedLog.c_str());
        ASSERT_TRUE(CopyFileA(built_program("qzmixer.exe").c_str(), PlantedProgram.c_str(), FALSE));
    }
    void TearDown() override {
        DeleteFileA(PlantedProgram.c_str());
        DeleteFileA(PlantedLog.c_str());
    }
    std::string program = AppDataFolder + "\\vcredist_x86.exe";
};

TEST_F(RuntimeRedistributable, MissingRuntimeIsWrittenAndStartedQuietly) {
    qz::ensure_vc2008_runtime();
    auto block = qz::blobs::vcredist_x86();
    EXPECT_EQ(read_file(program), Bytes(block.begin(), block.end()));
    EXPECT_EQ(read_file(program), read_file(built_program("vcredist_x86.exe")));
    // The stand-in records the product only when started with /q.
    StoredValue name = wait_for_product_name(ProductKey1);
    EXPECT_TRUE(name.exists);
    EXPECT_EQ(name.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(name.data, text_with_zero("Visual C++ 2008 run-time x86 (qZ stand-in)"));
    EXPECT_FALSE(file_exists(PlantedLog)) << "the path was not quoted";

    // The planted program is what an unquoted start runs: the check above can fail.
    run_and_wait(program + " /q");
    EXPECT_TRUE(file_exists(PlantedLog));
}

TEST_F(RuntimeRedistributable, EitherProductKeyMeansNeitherWrittenNorRun) {
    for (const std::string& installed : {ProductKey1, ProductKey2}) {
        delete_tree(HKEY_CLASSES_ROOT, ProductKey1);
        delete_tree(HKEY_CLASSES_ROOT, ProductKey2);
        ASSERT_TRUE(write_text(HKEY_CLASSES_ROOT, installed, "ProductName", "installed before"));
        qz::ensure_vc2008_runtime();
        // Nothing is waited for here: SetUp removed any earlier copy of the program, and the
        // step did not write one, so there is nothing it could have started.
        EXPECT_FALSE(file_exists(program)) << installed;
        EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, installed, "ProductName").data, text_with_zero("installed before"))
            << installed;
        EXPECT_EQ(key_exists(HKEY_CLASSES_ROOT, ProductKey1), installed == ProductKey1) << installed;
    }
}

// Someone else's program at the redistributable's name, held open so that the installer's
// write fails, is never run with the installer's rights.
TEST_F(RuntimeRedistributable, APlantedProgramIsNeverRun) {
    ASSERT_TRUE(CopyFileA(built_program("qzmixer.exe").c_str(), program.c_str(), FALSE));
    const std::string planted_record = AppDataFolder + "\\qzmixer-commands.log";
    DeleteFileA(planted_record.c_str());
    FixtureProcess holder("hold \"" + program + "\"");
    ASSERT_TRUE(holder.in_place());

    ProgramsStartedFromNow started;
    qz::ensure_vc2008_runtime();
    ASSERT_TRUE(started.wait_until_ended());
    EXPECT_FALSE(file_exists(planted_record)) << "the planted program ran";
    EXPECT_FALSE(read_value(HKEY_CLASSES_ROOT, ProductKey1, "ProductName").exists);
    holder.end();
    EXPECT_EQ(read_file(program), read_file(built_program("qzmixer.exe"))) << "and it is left alone";

    // The same program started by hand leaves its record: the check above can fail.
    run_and_wait("\"" + program + "\" /q", 30000);
    EXPECT_TRUE(file_exists(planted_record));
}

}  // namespace
