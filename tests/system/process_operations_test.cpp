// Command-line runs, programs of the system folder, the environment and the sleep, with child
// programs of our own.
#include "planted_programs.h"
#include "system_operations.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

std::string child() { return quoted_program("qz_test_child.exe"); }

std::string system_folder() {
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, length);
}

TEST(RunCommandLine, WaitingRunBlocksUntilTheChildEnds) {
    ScratchFolder folder("run-wait");
    DWORD start = GetTickCount();
    EXPECT_TRUE(qz::run_command_line(child() + " sleep 2000 \"" + folder.file("done") + "\"", true,
                                     qz::ShowMode::Hidden));
    EXPECT_GE(GetTickCount() - start, 1900u);
    EXPECT_EQ(read_text_file(folder.file("done")), "done\r\n");
}

// An event that only this test sets, named for the children that wait on it.
class Signal {
public:
    explicit Signal(const std::string& what)
        : name_("qZTest." + what + "." + std::to_string(GetCurrentProcessId())),
          event_(CreateEventA(nullptr, TRUE, FALSE, name_.c_str())) {}
    const std::string& name() const { return name_; }
    void set() const { SetEvent(event_.get()); }

private:
    std::string name_;
    qz::UniqueHandle event_;
};

TEST(RunCommandLine, RunWithoutWaitReturnsWhileTheChildStillRuns) {
    // Each child ends only once this test tells it to, which the test does after the run has
    // returned: a run that waited for the child's end would come back only when the child
    // gives up (two minutes), with its file already written.
    ScratchFolder folder("run-nowait");
    // A console child: the idle wait returns at once.
    Signal go_console("run-nowait-console");
    std::string done = folder.file("done");
    ASSERT_TRUE(qz::run_command_line(child() + " wait-event " + go_console.name() + " \"" + done + "\"", false,
                                     qz::ShowMode::Hidden));
    EXPECT_FALSE(file_exists(done)) << read_text_file(done);
    go_console.set();
    EXPECT_TRUE(eventually([&] { return read_text_file(done) == "done\r\n"; })) << read_text_file(done);

    // A window that never reads its messages: the idle wait gives up after 1000 ms.
    Signal go_window("run-nowait-window");
    std::string ended = folder.file("ended");
    DWORD start = GetTickCount();
    ASSERT_TRUE(qz::run_command_line(quoted_program("qz_test_gui_child.exe") + " " + go_window.name() +
                                         " \"" + ended + "\"",
                                     false));
    EXPECT_GE(GetTickCount() - start, 950u) << "the run waits for the window to become idle";
    EXPECT_FALSE(file_exists(ended)) << read_text_file(ended);
    go_window.set();
    EXPECT_TRUE(eventually([&] { return read_text_file(ended) == "ended\r\n"; })) << read_text_file(ended);
}

// The started program's current folder is the system folder, never the starter's own (a
// downloads folder, say, where Windows would look for a DLL that the program lacks).
TEST(RunCommandLine, StartsWithShowStateInTheSystemFolderAndIgnoresTheExitCode) {
    ScratchFolder folder("run-record");
    std::string record = folder.file("record.txt");
    SetEnvironmentVariableA("QZ_RECORD_FILE", record.c_str());
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    const bool hidden_run = qz::run_command_line(child() + " record hidden", true, qz::ShowMode::Hidden);
    const bool normal_run = qz::run_command_line(child() + " record normal", true);
    SetCurrentDirectoryA(here);
    ASSERT_TRUE(hidden_run);
    ASSERT_TRUE(normal_run);
    std::string text = read_text_file(record);
    EXPECT_NE(text.find(" record hidden\r\nfolder: " + system_folder() + "\r\nshow: 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" record normal\r\nfolder: " + system_folder() + "\r\nshow: 1\r\n"), std::string::npos) << text;
    // The child's own failure is not seen.
    EXPECT_TRUE(qz::run_command_line(child() + " exit 5", true, qz::ShowMode::Hidden));
    SetEnvironmentVariableA("QZ_RECORD_FILE", nullptr);
}

TEST(RunCommandLine, AProgramThatCannotStartGivesFalse) {
    EXPECT_FALSE(qz::run_command_line("C:\\no\\such\\program.exe", true, qz::ShowMode::Hidden));
    EXPECT_FALSE(qz::run_command_line("", false));
}

TEST(SystemProgram, NamesTheProgramInTheSystemFolderInQuotes) {
    const std::string folder = system_folder();
    ASSERT_FALSE(folder.empty());
    struct Case {
        std::string given, expected;
    } cases[] = {
        {qz::quoted_system_program("cmd.exe"), "\"" + folder + "\\cmd.exe\""},
        {qz::quoted_system_program("regsvr32.exe"), "\"" + folder + "\\regsvr32.exe\""},
        // /d: no AutoRun command of the user's settings runs first (Wine's cmd has none to
        // run, so only the line can be judged here); the command in the pair that cmd takes off.
        {qz::command_processor_line("echo 安装 \"C:\\a b\""),
         "\"" + folder + "\\cmd.exe\" /d /c \"echo 安装 \"C:\\a b\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.given, c.expected);
    EXPECT_TRUE(file_exists(folder + "\\cmd.exe")) << "the path names the real program";
    if (running_on_64bit_windows()) {
        // The same path names the 64-bit folder while redirection is off (platform_test sees
        // that the 64-bit command processor starts then).
        qz::set_wow64_redirection(0);
        const std::string without_redirection = qz::quoted_system_program("cmd.exe");
        qz::set_wow64_redirection(1);
        EXPECT_EQ(without_redirection, "\"" + folder + "\\cmd.exe\"");
    }
}

// The system layer in a program of its own (qz_system_child.exe), with a cmd.exe planted
// beside it or in its current folder (planted_programs.h).
TEST(CommandProcessorLine, RunsTheSystemsCommandProcessorNeverOnePlantedOnTheWay) {
    for (bool beside_program : {true, false}) {
        SCOPED_TRACE(beside_program ? "cmd.exe planted beside the program" : "cmd.exe planted in the current folder");
        PlantedPrograms planted("qz_system_child.exe");
        ASSERT_TRUE(planted.ready());
        const std::string folder = beside_program ? planted.program_folder() : planted.current_folder();
        ASSERT_TRUE(PlantedPrograms::plant(folder, "cmd.exe"));
        const std::string output = planted.file("ran.txt");
        EXPECT_EQ(planted.run("processor-line", "echo ran>\"" + output + "\""), 0);
        EXPECT_EQ(read_text_file(output), "ran\r\n") << "the real command processor ran the command";
        EXPECT_EQ(PlantedPrograms::record(folder), "") << "the planted cmd.exe ran";

        // Named bare, the planted one runs: the check above can fail.
        const std::string bare = "cmd /c echo bare>\"" + planted.file("bare.txt") + "\"";
        EXPECT_EQ(planted.run("line", bare), 0);
        EXPECT_EQ(PlantedPrograms::record(folder), bare + "\r\n");
        EXPECT_FALSE(file_exists(planted.file("bare.txt")));
    }
}

DWORD WINAPI sleep_minus_five(void*) {
    qz::sleep_ms(-5);
    return 0;
}

TEST(SleepMs, NegativeCountsAsZero) {
    // Handed on as an unsigned count, -5 would sleep for about 49 days: a sleep that returns
    // at all took it as 0. How soon it returns is the machine's business.
    qz::UniqueHandle sleeper(CreateThread(nullptr, 0, sleep_minus_five, nullptr, 0, nullptr));
    ASSERT_TRUE(sleeper);
    EXPECT_EQ(WaitForSingleObject(sleeper.get(), LongWait), static_cast<DWORD>(WAIT_OBJECT_0));
    sleeper.reset();
    DWORD start = GetTickCount();
    qz::sleep_ms(300);
    EXPECT_GE(GetTickCount() - start, 280u);
}

}  // namespace
