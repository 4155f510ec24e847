// Command-line runs, the environment and the sleep, with a child program of our own.
#include "system_operations.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

std::string child() { return "\"" + built_program("qz_test_child.exe") + "\""; }

std::string file_text(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

TEST(RunCommandLine, WaitingRunBlocksUntilTheChildEnds) {
    ScratchFolder folder("run-wait");
    DWORD start = GetTickCount();
    EXPECT_TRUE(qz::run_command_line(child() + " sleep 2000 \"" + folder.file("done") + "\"", true,
                                     qz::ShowMode::Hidden));
    EXPECT_GE(GetTickCount() - start, 1900u);
    EXPECT_EQ(file_text(folder.file("done")), "done\r\n");
}

TEST(RunCommandLine, RunWithoutWaitReturnsLongBeforeTheChildEnds) {
    // Bounds are generous: a process start under an emulated 32-bit Wine on a loaded machine
    // can take seconds. What matters is that the run does not wait for the child's end.
    ScratchFolder folder("run-nowait");
    // A console child: the idle wait returns at once.
    DWORD start = GetTickCount();
    EXPECT_TRUE(qz::run_command_line(child() + " sleep 10000 \"" + folder.file("done") + "\"", false,
                                     qz::ShowMode::Hidden));
    EXPECT_LT(GetTickCount() - start, 7000u);
    EXPECT_FALSE(file_exists(folder.file("done")));
    // A window that never reads its messages: the idle wait gives up after 1000 ms.
    start = GetTickCount();
    EXPECT_TRUE(qz::run_command_line("\"" + built_program("qz_test_gui_child.exe") + "\" 10000", false));
    DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 950u);
    EXPECT_LT(elapsed, 7000u);
}

TEST(RunCommandLine, StartsWithShowStateAndFolderAndIgnoresTheExitCode) {
    ScratchFolder folder("run-record");
    std::string record = folder.file("record.txt");
    SetEnvironmentVariableA("QZ_RECORD_FILE", record.c_str());
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    ASSERT_TRUE(qz::run_command_line(child() + " record hidden", true, qz::ShowMode::Hidden));
    ASSERT_TRUE(qz::run_command_line(child() + " record normal", true));
    std::string text = file_text(record);
    EXPECT_NE(text.find(" record hidden\r\nfolder: " + std::string(here) + "\r\nshow: 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" record normal\r\nfolder: " + std::string(here) + "\r\nshow: 1\r\n"), std::string::npos) << text;
    // The child's own failure is not seen.
    EXPECT_TRUE(qz::run_command_line(child() + " exit 5", true, qz::ShowMode::Hidden));
    SetEnvironmentVariableA("QZ_RECORD_FILE", nullptr);
}

TEST(RunCommandLine, AProgramThatCannotStartGivesFalse) {
    EXPECT_FALSE(qz::run_command_line("C:\\no\\such\\program.exe", true, qz::ShowMode::Hidden));
    EXPECT_FALSE(qz::run_command_line("", false));
}

TEST(ReadEnvironmentVariable, ValueOrEmpty) {
    SetEnvironmentVariableA("QZ_TEST_VARIABLE", "C:\\程序 文件");
    EXPECT_EQ(qz::read_environment_variable("QZ_TEST_VARIABLE"), "C:\\程序 文件");
    SetEnvironmentVariableA("QZ_TEST_VARIABLE", nullptr);
    EXPECT_EQ(qz::read_environment_variable("QZ_TEST_VARIABLE"), "");
    EXPECT_FALSE(qz::read_environment_variable("ProgramFiles").empty());
}

TEST(SleepMs, NegativeCountsAsZero) {
    DWORD start = GetTickCount();
    qz::sleep_ms(-5);
    EXPECT_LT(GetTickCount() - start, 100u);
    start = GetTickCount();
    qz::sleep_ms(300);
    EXPECT_GE(GetTickCount() - start, 280u);
}

}  // namespace
