// qz_bench: times the installer's own work next to references that do the same work in the
// same process, interleaved, and prints the figures one per line as "<name> <value>", with
// the machine's load as each comparison starts (machine_load.h).
//
//   qz_bench.exe [--repetitions N] [--check] [--leave-out-write W] <archive> <work folder>
//
// N repetitions (default 16: even, so that each side goes first as often as the other) of
// each comparison, each repetition running ours and its reference, the order alternating:
//   unpacking             UnzipToFolder of the archive into <work folder>\ours-<n>, and the
//                         plain minizip loop into <work folder>\plain-<n>
//   registration          the install sequence's registration steps but the ASIO
//                         registration, for an installation in the last ours-<n>, and the
//                         same registry writes, one open-or-create, set and close each
//   registration_grouped  the same steps' runs, and the same writes grouped by key
//   shell_notification    the time spent in SHChangeNotify in those runs of ours and of the
//                         one-by-one reference; it is left out of the two figures above
//   asio                  the ASIO step, and one cmd /c regsvr32 /S of the x86 library
//   window                qZ-Audio-driver.exe until its window is up, and qz_bench_window.exe
//
// Every run proves it did the same work as ours: the unpacked trees hold the same files with
// the same times and attributes, and the registry under the keys written is the same after
// each run. A difference, a window that is not up, or an unpacking that failed ends the
// program after that comparison, with exit code 1. --check verifies also that ours did its
// whole work (every entry, every progress event, the values of the tables).
// --leave-out-write W leaves the W-th write (from 1) out of the registration references:
// they then do less than our steps, which the comparison must catch.
#include "bench_check.h"
#include "folder_tree.h"
#include "install_directory.h"
#include "machine_load.h"
#include "paired_runs.h"
#include "registration_comparison.h"
#include "registry_object.h"
#include "stopwatch.h"
#include "unpack_comparison.h"
#include "window_comparison.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: qz_bench [--repetitions N] [--check] [--leave-out-write W] "
                         "<archive> <work folder>\n");
    return 2;
}

// The folder this program lies in: the installer and the minimal window program are built
// beside it.
qz::Text program_folder() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    qz::Text folder(path, length);
    return folder.substr(0, qz::gbk_last_backslash(folder));
}

// The registry helper object lives for the registration runs, as the program's start-up
// creates it before the steps run.
struct RegistryObjectForRun {
    RegistryObjectForRun() { qz::registry_object.reset(new qz::RegistryHelper); }
    ~RegistryObjectForRun() { qz::registry_object.reset(); }
};

// A comparison whose sides did not do the same work, or whose own side did not do its whole
// work, voids the figures: the run ends after it, with exit code 1.
int finish(int faults) {
    std::printf("check.faults %d\n", faults);
    return faults == 0 ? 0 : 1;
}

void print_steps(const qzbench::RegistrationComparison& registration,
                 const qzbench::AsioComparison& asio) {
    for (std::size_t i = 0; i < registration.steps.size(); ++i) {
        const qzbench::StepTimes& step = registration.steps[i];
        const std::vector<double>& times = step.asio ? asio.ours_ms : step.milliseconds;
        std::printf("step.%zu.caption %s\nstep.%zu.asio %d\nstep.%zu.ours_ms %.3f\n", i + 1,
                    step.caption ? step.caption : "-", i + 1, step.asio ? 1 : 0, i + 1,
                    qzbench::median(times));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 16;
    bool check = false;
    std::size_t left_out_write = 0;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--leave-out-write") == 0 && i + 1 < argc) {
            left_out_write = static_cast<std::size_t>(std::atoi(argv[++i]));
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2 || repetitions < 1) return usage();
    const qz::Text& archive = positional[0];
    const qz::Text& work_folder = positional[1];
    int faults = 0;

    std::optional<double> load = qzbench::one_minute_load();
    qzbench::UnpackComparison unpacking =
        qzbench::compare_unpacking(archive, work_folder, repetitions);
    qzbench::print_comparison("unpacking", unpacking.ours_ms, unpacking.plain_ms, load);
    std::printf("unpacking.result %d\nunpacking.entries %d\n", unpacking.last_result,
                qzbench::count_tree_entries(unpacking.last_ours_folder));
    if (check) faults += qzbench::check_unpacking(archive, unpacking);
    if (unpacking.last_result != 1 || !unpacking.plain_whole) {
        std::fprintf(stderr, "unpacking: ours gave %d, the plain loop %s\n", unpacking.last_result,
                     unpacking.plain_whole ? "unpacked every entry" : "failed");
        return finish(faults + 1);
    }
    int tree_differences =
        qzbench::count_tree_differences(unpacking.last_ours_folder, unpacking.last_plain_folder);
    std::printf("unpacking.tree_differences %d\n", tree_differences);
    if (tree_differences != 0) ++faults;
    if (faults) return finish(faults);

    // The registrations point into the last unpacked tree, as the installer's point into its
    // installation folder.
    qz::InstallDirectory = unpacking.last_ours_folder;
    {
        RegistryObjectForRun registry;
        load = qzbench::one_minute_load();
        qzbench::RegistrationComparison registration = qzbench::compare_registration_steps(
            repetitions,
            [&] {
                if (check) faults += qzbench::check_registrations(qz::InstallDirectory);
            },
            left_out_write);
        // Its three comparisons come from the same interleaved runs: one start, one load.
        qzbench::print_comparison("registration", registration.ours_ms, registration.one_by_one_ms,
                                  load);
        qzbench::print_comparison("registration_grouped", registration.ours_ms,
                                  registration.grouped_ms, load);
        qzbench::print_comparison("shell_notification", registration.ours_notification_ms,
                                  registration.reference_notification_ms, load);
        std::printf("registration.writes %zu\nregistration.keys %zu\nregistration.mismatches %d\n",
                    registration.writes, registration.keys, registration.mismatches);
        faults += registration.mismatches + registration.table_faults;
        if (faults) return finish(faults);

        load = qzbench::one_minute_load();
        qzbench::AsioComparison asio = qzbench::compare_asio_registration(repetitions);
        qzbench::print_comparison("asio", asio.ours_ms, asio.reference_ms, load);
        std::printf("asio.mismatches %d\nasio.trace_values %zu\n", asio.mismatches,
                    asio.trace_values);
        print_steps(registration, asio);
        faults += asio.mismatches + asio.faults;
        if (check && asio.trace_values == 0) {
            std::fprintf(stderr, "check: the ASIO step left no trace of the library's registration\n");
            ++faults;
        }
        if (faults) return finish(faults);
    }

    const qz::Text programs = program_folder();
    load = qzbench::one_minute_load();
    qzbench::WindowComparison window = qzbench::compare_start_to_window(
        programs + "\\qZ-Audio-driver.exe", programs + "\\qz_bench_window.exe", repetitions);
    qzbench::print_comparison("window", window.ours_ms, window.reference_ms, load);
    std::printf("window.faults %d\n", window.faults);
    return finish(faults + window.faults);
}
