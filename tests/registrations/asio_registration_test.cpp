// The ASIO registration runs regsvr32 on the stand-in libraries, whose registration records
// which build ran, under which command processor, in which order. A registration that was
// not silent would wait on its message box and never return.
#include "planted_programs.h"
#include "registrations.h"
#include "registrations_fixture.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

const std::string TraceKey = "Software\\qZTest\\asio";

std::string trace(const char* name) {
    StoredValue value = read_value(HKEY_CURRENT_USER, TraceKey, name);
    return value.exists ? std::string(value.data.begin(), value.data.end() - 1) : "(none)";
}

void copy_library(const std::string& from, const std::string& to) {
    ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from;
}

// An installation folder with a blank, holding the x86 library and, when asked, the x64 one
// in its folder 64.
class AsioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA(install_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((install_ + "\\64").c_str(), nullptr));
        copy_library(built_program("qzasio.dll"), x86_dll());
    }
    std::string x86_dll() const { return install_ + "\\qzasio.dll"; }
    std::string x64_dll() const { return install_ + "\\64\\qzasio.dll"; }
    void add_x64_library() { copy_library(program_folder() + "\\x64\\qzasio.dll", x64_dll()); }

    ScratchKey trace_{HKEY_CURRENT_USER, TraceKey};
    ScratchFolder folder_{"asio registration"};
    std::string install_ = folder_.file("qZ Project");
};

TEST_F(AsioTest, EachLibraryRegisteredByItsOwnBitness) {
    add_x64_library();
    WORD before = system_kernel32_machine();
    qz::register_asio_dlls(x86_dll(), x64_dll());
    EXPECT_EQ(trace("x86"), x86_dll());
    if (harness_arch() == "win64") {
        // x86 first under the 32-bit command processor, then x64 under the 64-bit one.
        EXPECT_EQ(trace("runs"), "x86 parent=x86;x64 parent=x64;");
        EXPECT_EQ(trace("x64"), x64_dll());
    } else {
        EXPECT_EQ(trace("runs"), "x86 parent=x86;");
        EXPECT_EQ(trace("x64"), "(none)");
    }
    // Redirection is in force again for this thread.
    EXPECT_EQ(system_kernel32_machine(), before);
    EXPECT_EQ(before, IMAGE_FILE_MACHINE_I386);
}

// The registration in a program of its own (qz_registrations_child.exe), with a cmd.exe and
// a regsvr32.exe planted beside it or in its current folder (planted_programs.h): only the
// system's own run, each library still by the regsvr32 of its bitness.
TEST_F(AsioTest, NeverRunsACommandProcessorOrRegsvr32PlantedOnTheWay) {
    add_x64_library();
    const std::string expected_runs = harness_arch() == "win64" ? "x86 parent=x86;x64 parent=x64;" : "x86 parent=x86;";
    const std::string bare_cmd = "cmd /c regsvr32 /S \"" + x86_dll() + "\"";
    struct Case {
        const char* where;
        bool beside_program;
        // Lines that do run the planted programs: the checks below can fail.
        std::vector<std::string> reaching_the_planted;
    } cases[] = {
        {"beside the program", true, {bare_cmd, "regsvr32 /S \"" + x86_dll() + "\""}},
        // The programs that the registration starts begin in the system folder, so only the
        // starting program's own search for a bare name reaches the current folder.
        {"in the current folder", false, {bare_cmd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        delete_tree(HKEY_CURRENT_USER, TraceKey);
        PlantedPrograms planted("qz_registrations_child.exe");
        ASSERT_TRUE(planted.ready());
        const std::string folder = c.beside_program ? planted.program_folder() : planted.current_folder();
        ASSERT_TRUE(PlantedPrograms::plant(folder, "cmd.exe"));
        ASSERT_TRUE(PlantedPrograms::plant(folder, "regsvr32.exe"));
        EXPECT_EQ(planted.run("asio \"" + x86_dll() + "\" \"" + x64_dll() + "\""), 0);
        EXPECT_EQ(trace("runs"), expected_runs);
        EXPECT_EQ(PlantedPrograms::record(folder), "") << "a planted program ran";

        delete_tree(HKEY_CURRENT_USER, TraceKey);
        DeleteFileA((folder + "\\qzmixer-commands.log").c_str());
        for (const std::string& line : c.reaching_the_planted) EXPECT_EQ(planted.run("line", line), 0) << line;
        // One record line per start. A planted window program that cmd started may still be
        // running when cmd has ended.
        auto starts = [&] {
            const std::string record = PlantedPrograms::record(folder);
            std::size_t lines = 0;
            for (std::size_t at = 0; (at = record.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
            return lines;
        };
        EXPECT_TRUE(eventually([&] { return starts() == c.reaching_the_planted.size(); }))
            << PlantedPrograms::record(folder);
        EXPECT_EQ(trace("runs"), "(none)");
    }
}

TEST_F(AsioTest, AMissingX64LibraryPassesSilently) {
    qz::register_asio_dlls(x86_dll(), x64_dll());
    EXPECT_EQ(trace("runs"), "x86 parent=x86;");
    EXPECT_EQ(trace("x64"), "(none)");
    EXPECT_EQ(system_kernel32_machine(), IMAGE_FILE_MACHINE_I386);
}

}  // namespace
