// qz_bench: times the installer's own unpacking of an archive and its registration steps,
// inside the process, and prints the figures one per line as "<name> <value>".
//
//   qz_bench.exe [--repetitions N] [--check] <archive> <work folder>
//       unpacks the archive N times (default 5) into fresh folders <work folder>\unzip-<n>,
//       then runs the registration steps N times for the last of them. --check verifies
//       afterwards that real work was measured; the exit code is then 1 on any fault.
//   qz_bench.exe --touched-keys
//       prints the registry keys the registration steps write, one per line.
#include "bench_check.h"
#include "registration_timing.h"
#include "stopwatch.h"
#include "touched_keys.h"
#include "unpack_timing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void print_series(const char* name, const std::vector<double>& milliseconds) {
    std::printf("%s.median_ms %.2f\n%s.runs_ms", name, qzbench::median(milliseconds), name);
    for (double value : milliseconds) std::printf(" %.2f", value);
    std::printf("\n");
}

int usage() {
    std::fprintf(stderr,
                 "usage: qz_bench [--repetitions N] [--check] <archive> <work folder>\n"
                 "       qz_bench --touched-keys\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 5;
    bool check = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--touched-keys") == 0) {
            for (const std::string& key : qzbench::touched_keys()) std::printf("%s\n", key.c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::atoi(argv[++i]);
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2 || repetitions < 1) return usage();
    const std::string& archive = positional[0];
    const std::string& work_folder = positional[1];

    qzbench::UnpackRuns unpacking = qzbench::time_unpacking(archive, work_folder, repetitions);
    print_series("unzip", unpacking.milliseconds);
    std::printf("unzip.result %d\n", unpacking.last_result);
    std::fflush(stdout);

    // The registrations point into the last unpacked tree, as the installer's point into its
    // installation folder.
    qzbench::RegistrationRuns registration =
        qzbench::time_registration_steps(unpacking.last_folder, repetitions);
    print_series("registration", registration.total_milliseconds);
    for (const qzbench::StepTimes& step : registration.steps) {
        print_series(("registration." + std::string(step.name)).c_str(), step.milliseconds);
    }
    std::fflush(stdout);

    if (!check) return 0;
    int faults = qzbench::check_unpacking(archive, unpacking) +
                 qzbench::check_registrations(unpacking.last_folder);
    std::printf("check.faults %d\n", faults);
    return faults == 0 ? 0 : 1;
}
