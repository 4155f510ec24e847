// The bench program measures real work: one repetition in check mode unpacks the payload
// archive, runs the registration steps and starts the installer, each next to its reference,
// and its figures and checks show that both sides did the same work.
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
    qz::UniqueHandle output(CreateFileA(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) return run;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output.get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::string command = quoted_program("qz_bench.exe") + " " + arguments;
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    output.reset();  // the program has its own copy
    if (!started) return run;
    qz::UniqueHandle thread(process.hThread);
    qz::UniqueHandle program(process.hProcess);
    // A run repeats the unpacking and the registrations, up to four times: four repetitions
    // took over two minutes on an eight-core machine kept busy by other suites.
    if (WaitForSingleObject(program.get(), 5 * LongWait) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(program.get(), &code);
        run.exit_code = static_cast<long>(code);
    } else {
        TerminateProcess(program.get(), 1);
    }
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

// The figure when it is one finite number and nothing else.
std::optional<double> whole_number(const BenchRun& run, const std::string& name) {
    auto found = run.figures.find(name);
    if (found == run.figures.end() || found->second.empty()) return std::nullopt;
    const char* text = found->second.c_str();
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end != text + found->second.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A "<name> <value> <value> ..." line of every run's figure, in run order.
std::vector<double> series(const BenchRun& run, const std::string& name) {
    std::vector<double> values;
    auto found = run.figures.find(name);
    if (found == run.figures.end()) return values;
    std::istringstream numbers(found->second);
    for (double value; numbers >> value;) values.push_back(value);
    return values;
}

// A file's creation and last write time as local "YYYY-MM-DD hh:mm:ss" texts; empty when the
// file cannot be read.
std::pair<std::string, std::string> local_creation_and_write_times(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
    auto text = [](const FILETIME& utc) {
        FILETIME local{};
        SYSTEMTIME time{};
        if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return std::string();
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u %02u:%02u:%02u", time.wYear,
                      time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
        return std::string(buffer);
    };
    return {text(data.ftCreationTime), text(data.ftLastWriteTime)};
}

std::string bench_arguments(const std::string& options, const std::string& archive,
                            const ScratchFolder& work) {
    return options + " \"" + archive + "\" \"" + work.path() + "\"";
}

const char* const Comparisons[] = {"unpacking", "registration", "registration_grouped",
                                   "shell_notification", "asio", "window"};

// Every comparison of one run has a median of ours and of its reference, both measured. The
// shell notification's figures show that the association step's call, taken out of the
// registration figures, was caught on both sides. The spread of the paired ratios, their
// 25th and 75th percentile, holds their median. The machine's load as the comparison
// started is a load average: a number, never below zero.
void expect_measured(const BenchRun& run, int repetitions) {
    for (const char* name : Comparisons) {
        SCOPED_TRACE(name);
        const std::string figure = std::string(name) + ".";
        EXPECT_EQ(run.figures.at(figure + "repetitions"), std::to_string(repetitions));
        EXPECT_GT(number(run, figure + "ours_ms"), 0);
        EXPECT_GT(number(run, figure + "reference_ms"), 0);
        std::optional<double> ratio = whole_number(run, figure + "ratio");
        std::optional<double> low = whole_number(run, figure + "ratio_p25");
        std::optional<double> high = whole_number(run, figure + "ratio_p75");
        ASSERT_TRUE(ratio && low && high);
        EXPECT_GT(*low, 0);
        EXPECT_LE(*low, *ratio);
        EXPECT_LE(*ratio, *high);
        std::optional<double> load = whole_number(run, figure + "load");
        ASSERT_TRUE(load) << (run.figures.count(figure + "load") ? run.figures.at(figure + "load")
                                                                 : "no load figure");
        EXPECT_GE(*load, 0);
    }
}

TEST(BenchProgram, OneCheckedRepetitionMeasuresOursAndReferencesDoingTheSameWork) {
    ScratchFolder work("qz-bench-check");
    ScratchFolder output("qz-bench-output");
    ScratchKey family(HKEY_CURRENT_USER, "Software\\qZ");
    ScratchKey trace(HKEY_CURRENT_USER, "Software\\qZTest\\asio");
    BenchRun run = run_bench(bench_arguments("--check --repetitions 1", payload_archive(), work),
                             output.file("figures.txt"));

    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.figures["check.faults"], "0");
    EXPECT_EQ(run.figures["check.archive_entries"], "124");
    EXPECT_EQ(run.figures["check.unpacked_entries"], "124");
    EXPECT_EQ(run.figures["unpacking.result"], "1");
    EXPECT_EQ(run.figures["unpacking.tree_differences"], "0");
    EXPECT_EQ(run.figures["registration.mismatches"], "0");
    EXPECT_EQ(run.figures["asio.mismatches"], "0");
    EXPECT_EQ(run.figures["window.faults"], "0");
    // The plugin registrations alone make more than four hundred writes.
    EXPECT_GT(number(run, "registration.writes"), 400);
    EXPECT_GT(number(run, "asio.trace_values"), 0);
    expect_measured(run, 1);
    // Six steps, walked from the install sequence's table; the fourth is the ASIO step.
    EXPECT_EQ(run.figures["step.4.asio"], "1");
    EXPECT_GT(number(run, "step.1.ours_ms"), 0);
    EXPECT_GT(number(run, "step.6.ours_ms"), 0);
    EXPECT_EQ(run.figures.count("step.7.ours_ms"), 0u);

    // What the run left, seen from here: both unpacked trees, the family's registrations, the
    // classes, the Run value and the library's registration.
    Bytes mixer = read_file(work.path() + "\\ours-1\\qzmixer.exe");
    EXPECT_GT(mixer.size(), 0u);
    EXPECT_EQ(read_file(work.path() + "\\plain-1\\qzmixer.exe"), mixer);
    // Both sides gave the file its entry's time (the archive builder's fixed one).
    const std::pair<std::string, std::string> entry_time{"2012-08-08 08:08:08", "2012-08-08 08:08:08"};
    EXPECT_EQ(local_creation_and_write_times(work.path() + "\\ours-1\\qzmixer.exe"), entry_time);
    EXPECT_EQ(local_creation_and_write_times(work.path() + "\\plain-1\\qzmixer.exe"), entry_time);
    EXPECT_TRUE(folder_exists(work.path() + "\\ours-1\\SDK\\qzfx_qzm120\\tv"));
    EXPECT_TRUE(folder_exists(work.path() + "\\plain-1\\SDK\\qzfx_qzm120\\tv"));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, "Software\\qZ\\Setup", "Version"),
              (StoredValue{true, REG_SZ, text_with_zero("5.10.00.3552 - debug")}));
    EXPECT_EQ(read_value(HKEY_CURRENT_USER, "Software\\qZ\\Plugins",
                         "1175058b-a0df-4960-bdfb-0d4d2b3fd750.name"),
              (StoredValue{true, REG_SZ, text_with_zero("Velin:MX8")}));
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.qz", ""),
              (StoredValue{true, REG_SZ, text_with_zero("qZSettings")}));
    const std::string run_key = running_on_64bit_windows()
                                    ? "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"
                                    : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, run_key, "qZ Mixer"),
              (StoredValue{true, REG_SZ,
                           text_with_zero("\"" + work.path() + "\\ours-1\\qzmixer.exe\" --startup")}));
    EXPECT_TRUE(read_value(HKEY_CURRENT_USER, "Software\\qZTest\\asio", "x86").exists);
}

// Over four repetitions the spread is the 25th and 75th percentile of the run's own paired
// ratios, each taken between its two nearest ratios: of a <= b <= c <= d, a + (b - a) * 3/4
// and c + (d - c) / 4, around the median (b + c) / 2. The figures are printed to three
// decimals, the ratios too: a figure may lie up to a thousandth off the one computed here.
TEST(BenchProgram, TheSpreadOfEachComparisonIsTheQuartilesOfItsPairedRatios) {
    ScratchFolder work("qz-bench-spread");
    ScratchFolder output("qz-bench-spread-output");
    ScratchKey family(HKEY_CURRENT_USER, "Software\\qZ");
    ScratchKey trace(HKEY_CURRENT_USER, "Software\\qZTest\\asio");
    BenchRun run = run_bench(bench_arguments("--repetitions 4", payload_archive(), work),
                             output.file("figures.txt"));

    ASSERT_EQ(run.exit_code, 0);
    expect_measured(run, 4);
    constexpr double Rounding = 0.0011;
    for (const char* name : Comparisons) {
        SCOPED_TRACE(name);
        const std::string figure = std::string(name) + ".";
        std::vector<double> ratios = series(run, figure + "ratios");
        ASSERT_EQ(ratios.size(), 4u);
        std::sort(ratios.begin(), ratios.end());
        EXPECT_NEAR(number(run, figure + "ratio_p25"), ratios[0] + (ratios[1] - ratios[0]) * 0.75,
                    Rounding);
        EXPECT_NEAR(number(run, figure + "ratio"), (ratios[1] + ratios[2]) / 2, Rounding);
        EXPECT_NEAR(number(run, figure + "ratio_p75"), ratios[2] + (ratios[3] - ratios[2]) * 0.25,
                    Rounding);
    }
}

// A reference that leaves one write out does less than our steps: the comparison of registry
// states after each run catches it, for both references, and the run fails.
TEST(BenchProgram, AReferenceThatWritesLessFailsTheRun) {
    ScratchFolder work("qz-bench-less");
    ScratchFolder output("qz-bench-less-output");
    ScratchKey family(HKEY_CURRENT_USER, "Software\\qZ");
    BenchRun run = run_bench(
        bench_arguments("--repetitions 1 --leave-out-write 1", payload_archive(), work),
        output.file("figures.txt"));

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.figures["registration.mismatches"], "2");
    EXPECT_NE(run.figures["check.faults"], "0");
    // The figures of a comparison whose sides did different work end the run.
    EXPECT_EQ(run.figures.count("asio.ours_ms"), 0u);
    EXPECT_EQ(run.figures.count("window.ours_ms"), 0u);
}

TEST(BenchProgram, CheckFailsWhenNothingWasUnpacked) {
    ScratchFolder work("qz-bench-missing");
    ScratchFolder output("qz-bench-missing-output");
    BenchRun run = run_bench(
        bench_arguments("--check --repetitions 1", work.file("no-such-archive.zip"), work),
        output.file("figures.txt"));

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.figures["unpacking.result"], "-1");
    EXPECT_NE(run.figures["check.faults"], "0");
    // Nothing after a failed unpacking is measured.
    EXPECT_EQ(run.figures.count("registration.ours_ms"), 0u);
}

}  // namespace
