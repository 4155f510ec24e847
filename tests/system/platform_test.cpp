// The 64-bit test, WOW64 redirection, the program's end and the message box.
#include "system_operations.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

// Every test here starts this child program, quoted so that it can head a command line.
std::string child() { return quoted_program("qz_test_child.exe"); }

// Where the harness names its architecture, the result must also match it: true only for "win64".
TEST(Is64BitWindows, FollowsThePrefix) {
    EXPECT_EQ(qz::is_64bit_windows(), running_on_64bit_windows());
    if (!harness_arch().empty()) {
        EXPECT_EQ(qz::is_64bit_windows(), harness_arch() == "win64");
    }
}

// The command processor a command line starts tells its bitness through its environment.
std::string processor_of_started_cmd(const ScratchFolder& folder, bool redirection_off) {
    // Each mode writes its own file, so one run never reads what the other wrote.
    std::string out = folder.file(redirection_off ? "off.txt" : "on.txt");
    // Redirection is off only around the start and turned back on before any check, so the rest of
    // the process runs with it on again.
    if (redirection_off) qz::set_wow64_redirection(0);
    bool started = qz::run_command_line("cmd /c echo %PROCESSOR_ARCHITECTURE%>\"" + out + "\"", true,
                                        qz::ShowMode::Hidden);
    if (redirection_off) qz::set_wow64_redirection(1);
    EXPECT_TRUE(started);
    return read_text_file(out);
}

TEST(SetWow64Redirection, OffStartsThe64BitCommandProcessor) {
    if (!qz::is_64bit_windows()) GTEST_SKIP() << "32-bit Windows has no WOW64 redirection";
    ScratchFolder folder("wow64");
    // A 32-bit cmd reports x86 and the 64-bit one AMD64; echo into a file adds CR LF after the
    // value.
    EXPECT_EQ(processor_of_started_cmd(folder, false), "x86\r\n");
    EXPECT_EQ(processor_of_started_cmd(folder, true), "AMD64\r\n");
    // Back on: the 32-bit one again.
    EXPECT_EQ(processor_of_started_cmd(folder, false), "x86\r\n");
}

TEST(EndProgram, FromAWorkerTheExitRoutineRunsOnTheWindowThread) {
    ScratchFolder folder("end-program");
    std::string record = folder.file("exit.txt");
    // The child ends the program from a worker with code 7, and the record shows the exit routine
    // ran on the window thread.
    EXPECT_EQ(run_and_wait(child() + " end-program \"" + record + "\""), 7);
    EXPECT_EQ(read_text_file(record), "exit routine on window thread\r\n");
}

TEST(EndProgram, ClosingTheWindowRunsTheExitRoutineOnce) {
    ScratchFolder folder("close-window");
    std::string record = folder.file("exit.txt");
    // The record holds exactly one line, so the exit routine ran once.
    EXPECT_EQ(run_and_wait(child() + " close-window \"" + record + "\""), 0);
    EXPECT_EQ(read_text_file(record), "exit routine on window thread\r\n");
}

TEST(MissingWow64Function, StopsWithAMessageAndMinusOne) {
    ScratchFolder folder("missing-function");
    std::string record = folder.file("exit.txt");
    ChildProcess process(child() + " missing-function \"" + record + "\"");
    ASSERT_TRUE(process.started());
    // "#32770" is the dialog window class that message boxes use; a null title matches any title.
    HWND box = wait_for_window(process.id(), "#32770", nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(message_box_text(box).find("GetSystemWow64DirectoryA"), std::string::npos)
        << message_box_text(box);
    press_message_box_ok(box);
    EXPECT_EQ(process.wait(LongWait), -1);
    // The exit routine writes the record file, so it must not exist here.
    EXPECT_FALSE(file_exists(record)) << "the exit routine must not run";
}

TEST(ShowMessageBox, DefaultTitleAndGivenTitle) {
    struct Case {
        const char* argument;
        const char* title;
    } cases[] = {{"-", "信息："}, {"qZ Audio Driver", "qZ Audio Driver"}};
    for (const Case& c : cases) {
        ChildProcess process(child() + " message-box \"" + c.argument + "\"");
        ASSERT_TRUE(process.started());
        HWND box = wait_for_window(process.id(), "#32770", c.title);
        ASSERT_NE(box, nullptr) << c.title;
        EXPECT_EQ(message_box_text(box), "消息正文");
        press_message_box_ok(box);
        EXPECT_EQ(process.wait(LongWait), 0) << "OK gives 0";
    }
}

}  // namespace
