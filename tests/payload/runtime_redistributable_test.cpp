// The run-time redistributable step, with the stand-in redistributable: it is written to the
// program's private folder and started with /q only when neither product key exists.
// Runs in a private prefix: it moves the application-data folder and writes HKEY_CLASSES_ROOT.
#include "blob_vcredist_x86.h"
#include "own_program_starts.h"
#include "runtime_redistributable.h"
#include "private_folder.h"
#include "system_operations.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

const std::string ProductKey1 = "Installer\\Products\\6471EC68FFE9C9C3785518AE9830CA43";
const std::string ProductKey2 = "Installer\\Products\\6E815EB96CCE9A53884E7857C57002F0";
// The application-data folder, where the program once went, pointed at a folder with a blank:
// nothing of the step may land there now.
const std::string AppDataFolder = "C:\\qz app 数据\\Roaming";

// The stand-in is started without waiting for its end: its record comes when it comes.
StoredValue wait_for_product_name(const std::string& key_path) {
    StoredValue value;
    eventually([&] { return (value = read_value(HKEY_CLASSES_ROOT, key_path, "ProductName")).exists; });
    return value;
}

class RuntimeRedistributable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.empty()) << "the private folder could not be made";
        CreateDirectoryA("C:\\qz app 数据", nullptr);
        CreateDirectoryA(AppDataFolder.c_str(), nullptr);
        ASSERT_TRUE(set_user_folder("AppData", AppDataFolder));
        delete_tree(HKEY_CLASSES_ROOT, ProductKey1);
        delete_tree(HKEY_CLASSES_ROOT, ProductKey2);
        DeleteFileA(program.c_str());
        DeleteFileA(app_data_program.c_str());
    }
    const std::string folder_ = qz::private_folder();
    std::string program = folder_ + "vcredist_x86.exe";
    std::string app_data_program = AppDataFolder + "\\vcredist_x86.exe";
};

TEST_F(RuntimeRedistributable, MissingRuntimeIsWrittenAndStartedQuietly) {
    OwnProgramStarts starts;
    ASSERT_TRUE(starts.recording());
    qz::ensure_vc2008_runtime();
    auto block = qz::blobs::vcredist_x86();
    EXPECT_EQ(read_file(program), Bytes(block.begin(), block.end()));
    EXPECT_EQ(read_file(program), read_file(built_program("vcredist_x86.exe")));
    EXPECT_FALSE(file_exists(app_data_program)) << "the user's application-data folder is not used";
    // The stand-in records the product only when started with /q.
    StoredValue name = wait_for_product_name(ProductKey1);
    EXPECT_TRUE(name.exists);
    EXPECT_EQ(name.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(name.data, text_with_zero("Visual C++ 2008 run-time x86 (qZ stand-in)"));
    // The private folder's path holds no blank under Wine, so an unquoted start would run the
    // right program here all the same (the application-data folder with a blank, where an
    // unquoted start once ran C:\qz.exe, is no longer used). What the step asked for is seen
    // on the command line it handed CreateProcessA: the program's path in quotes.
    EXPECT_EQ(starts.command_lines(), std::vector<std::string>{"\"" + program + "\" /q"});
}

TEST_F(RuntimeRedistributable, EitherProductKeyMeansNeitherWrittenNorRun) {
    for (const std::string& installed : {ProductKey1, ProductKey2}) {
        delete_tree(HKEY_CLASSES_ROOT, ProductKey1);
        delete_tree(HKEY_CLASSES_ROOT, ProductKey2);
        ASSERT_TRUE(write_text(HKEY_CLASSES_ROOT, installed, "ProductName", "installed before"));
        OwnProgramStarts starts;
        ASSERT_TRUE(starts.recording());
        qz::ensure_vc2008_runtime();
        // Nothing is waited for here: SetUp removed any earlier copy of the program, and the
        // step did not write one, so there is nothing it could have started.
        EXPECT_FALSE(file_exists(program)) << installed;
        EXPECT_EQ(starts.command_lines(), std::vector<std::string>()) << installed;
        EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, installed, "ProductName").data, text_with_zero("installed before"))
            << installed;
        EXPECT_EQ(key_exists(HKEY_CLASSES_ROOT, ProductKey1), installed == ProductKey1) << installed;
    }
}

// Someone else's program at the redistributable's name, held open so that the installer's
// write fails, is never run with the installer's rights. On Windows only administrators can
// put a file into the private folder; Wine keeps no access list on it, so the test can play
// one who got there, and the step must still run only its own bytes.
TEST_F(RuntimeRedistributable, APlantedProgramIsNeverRun) {
    ASSERT_TRUE(CopyFileA(built_program("qzmixer.exe").c_str(), program.c_str(), FALSE));
    const std::string planted_record = folder_ + "qzmixer-commands.log";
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
