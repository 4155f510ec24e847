// The bench program measures real work: one repetition in check mode unpacks the payload
// archive and runs the registration steps, and its figures and checks show it.
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace qztest;

// The archive of the build, seen through Wine's drive for the Linux root.
std::string payload_archive() {
    std::string path = "Z:" QZ_PAYLOAD_ARCHIVE;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

struct BenchRun {
    long exit_code = -1000;
    std::map<std::string, std::string> figures;  // "<name> <value>" lines of its output
};

// Runs qz_bench.exe with `arguments`, its output going to a file that is then read.
BenchRun run_bench(const std::string& arguments, const std::string& output_file) {
    BenchRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE output = CreateFileA(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::string command = "\"" + built_program("qz_bench.exe") + "\" " + arguments;
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    CloseHandle(output);
    if (!started) return run;
    // A run repeats the unpacking and the registrations: give it two of the common waits.
    if (WaitForSingleObject(process.hProcess, 2 * LongWait) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exit_code = static_cast<long>(code);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Bytes text = read_file(output_file);
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::string name, value;
    // The program's output is in text mode: lines end in CR LF.
    while (lines >> name && std::getline(lines, value)) {
        std::size_t first = value.find_first_not_of(' ');
        std::size_t last = value.find_last_not_of("\r");
        run.figures[name] = first <= last && last != std::string::npos
                                ? value.substr(first, last - first + 1)
                                : std::string();
    }
    return run;
}

double number(const BenchRun& run, const std::string& name) {
    auto found = run.figures.find(name);
    return found == run.figures.end() ? -1 : std::atof(found->second.c_str());
}

TEST(BenchProgram, OneCheckedRepetitionUnpacksEveryEntryAndRegisters) {
    ScratchFolder work("qz-bench-check");
    ScratchFolder output("qz-bench-output");
    ScratchKey family(HKEY_CURRENT_USER, "Software\\qZ");
    BenchRun run = run_bench("--check --repetitions 1 \"" + payload_archive() + "\" \"" +
                                 work.path() + "\"",
                             output.file("figures.txt"));

    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.figures["check.faults"], "0");
    EXPECT_EQ(run.figures["check.archive_entries"], "124");
    EXPECT_EQ(run.figures["check.unpacked_entries"], "124");
    EXPECT_EQ(run.figures["unzip.result"], "1");
    EXPECT_GT(number(run, "unzip.median_ms"), 0);
    EXPECT_GT(number(run, "registration.median_ms"), 0);
    EXPECT_GT(number(run, "registration.register_plugins.median_ms"), 0);
    // What the run left, seen from here: the unpacked tree and the family's registrations.
    EXPECT_TRUE(file_exists(work.path() + "\\unzip-1\\qzmixer.exe"));
    EXPECT_TRUE(folder_exists(work.path() + "\\unzip-1\\SDK\\qzfx_qzm120\\tv"));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, "Software\\qZ\\Setup", "Version"),
              (StoredValue{true, REG_SZ, text_with_zero("5.10.00.3552 - debug")}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, "Software\\qZ\\Plugins",
                         "1175058b-a0df-4960-bdfb-0d4d2b3fd750.name"),
              (StoredValue{true, REG_SZ, text_with_zero("Velin:MX8")}));
}

TEST(BenchProgram, CheckFailsWhenNothingWasUnpacked) {
    ScratchFolder work("qz-bench-missing");
    ScratchFolder output("qz-bench-missing-output");
    BenchRun run = run_bench("--check --repetitions 1 \"" + work.file("no-such-archive.zip") +
                                 "\" \"" + work.path() + "\"",
                             output.file("figures.txt"));

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.figures["unzip.result"], "-1");
    EXPECT_NE(run.figures["check.faults"], "0");
}

}  // namespace
