/*
 * Times the install sequence's registration steps against two references that make the same
 * registry writes, and times the ASIO step against a plain regsvr32 run, alternating the
 * contenders through run_interleaved. Each timed run first clears the watched registry areas
 * through StateCheck and snapshots them afterwards. Our first run's snapshot becomes the state
 * that every later run of either side must reproduce; any difference is printed and counted as a
 * mismatch. One ShellNotificationTimer shared by all contenders pulls the SHChangeNotify time out
 * of every run. It must be drained before each stopwatch starts.
 */
#include "registration_comparison.h"

#include "install_directory.h"
#include "install_sequence.h"
#include "paired_runs.h"
#include "reference_writes.h"
#include "registry_snapshot.h"
#include "shell_notification_timer.h"
#include "stopwatch.h"
#include "win32_handles.h"

#include <algorithm>
#include <cstdio>

namespace qzbench {

namespace {

// The one step whose result the sequence does not judge is the ASIO registration: it starts
// regsvr32 instead of writing values itself, and is compared with a regsvr32 run of its own.
bool is_asio_step(const qz::RegistrationStep& step) { return step.failure_message == nullptr; }

// Compares each run's registry state with the state our steps left in the first repetition.
class StateCheck {
public:
    explicit StateCheck(std::vector<RegistryArea> areas, std::span<const ValueName> written = {})
        : clearing_(std::move(areas), written) {}

    void clear() const { clearing_.clear(); }

    // Our first run gives the expected state; every other run must leave the same.
    void after_run(const char* label, int repetition, bool ours, int& mismatches) {
        // The snapshot is taken before checking which side ran. Our first run therefore defines
        // the expected state without being compared with itself, and every later run, ours
        // included, is compared. Any check made before our repetition 1 meets the empty expected
        // state.
        RegistrySnapshot state = take_snapshot(clearing_.areas());
        if (ours && repetition == 1) {
            expected_ = std::move(state);
            return;
        }
        if (state == expected_) return;
        ++mismatches;
        std::fprintf(stderr,
                     "registry: after %s in repetition %d the registry differs from the state "
                     "our steps left:\n",
                     label, repetition);
        count_snapshot_differences(expected_, "our steps", state, label);
    }

    const RegistrySnapshot& expected() const { return expected_; }

private:
    AreaClearing clearing_;
    RegistrySnapshot expected_;
};

// As the ASIO step runs regsvr32: hidden, waiting until it ends (here at most two minutes).
bool run_hidden_and_wait(const qz::Text& command_line) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    // CreateProcessA may write into its command-line buffer, so the text is copied into a
    // writable, null-terminated vector.
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return false;
    }
    qz::UniqueHandle process(started.hProcess);
    qz::UniqueHandle thread(started.hThread);
    if (WaitForSingleObject(process.get(), 120000) == WAIT_OBJECT_0) return true;
    // A run that outlives the wait is killed and given up to ten more seconds to end, so it is
    // gone before the next run clears and snapshots the trace. The run still counts as failed.
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 10000);
    return false;
}

}  // namespace

RegistrationComparison compare_registration_steps(int repetitions,
                                                  const std::function<void()>& after_first_run_of_ours,
                                                  std::size_t left_out_write) {
    RegistrationComparison comparison;
    const std::span<const qz::RegistrationStep> table = qz::registration_steps();
    for (const qz::RegistrationStep& step : table) {
        comparison.steps.push_back({step.caption, is_asio_step(step), {}});
    }
    // Exactly one step must be the unjudged one. Zero or several steps are reported as a table
    // fault, but the runs still go on.
    if (std::count_if(table.begin(), table.end(), is_asio_step) != 1) {
        std::fprintf(stderr, "steps: the table holds no single step that is not judged (ASIO)\n");
        comparison.table_faults = 1;
    }

    // all_writes has nothing left out; it gives the counts and the value names to clear. work is
    // what the references actually write. Example: with left_out_write 3, only work drops the
    // third write. The references then leave that value absent while clearing still removes it, so
    // every reference run differs from our state.
    const ReferenceWork all_writes = registration_writes(qz::InstallDirectory);
    comparison.writes = all_writes.writes.size();
    comparison.keys = all_writes.writes_by_key.size();
    const ReferenceWork work = registration_writes(qz::InstallDirectory, left_out_write);
    std::vector<ValueName> written;
    for (const RegistryWrite& write : all_writes.writes) {
        written.push_back({qz::Text(root_name(write.root)) + "\\" + write.key, write.name});
    }
    StateCheck state(registration_areas(), written);
    ShellNotificationTimer notification;
    if (!notification.installed()) {
        std::fprintf(stderr, "steps: the program's import of SHChangeNotify is not found\n");
        comparison.table_faults += 1;
    }

    // A reference run: the same writes made by `write`, its notification time kept apart (and
    // noted in `notification_ms` when given).
    auto reference = [&](void (*write)(const ReferenceWork&), const char* label,
                         std::vector<double>* notification_ms) -> TimedRun {
        // write, label and notification_ms are the factory's parameters, which are gone by the
        // time the run is called, so they are captured by value. state, notification, work and
        // comparison outlive the run and are shared by reference.
        return [&, write, label, notification_ms](int n) {
            state.clear();
            // Draining the timer here drops notification time left by state.clear or by earlier
            // runs, so only this run's own calls are subtracted. Example: 420 ms on the stopwatch
            // with 380 ms in SHChangeNotify records 40 ms.
            notification.take_ms();
            Stopwatch stopwatch;
            write(work);
            double notified = notification.take_ms();
            double elapsed = stopwatch.elapsed_ms() - notified;
            if (notification_ms) notification_ms->push_back(notified);
            state.after_run(label, n, false, comparison.mismatches);
            return elapsed;
        };
    };

    const TimedRun contenders[] = {
        [&](int n) {
            state.clear();
            notification.take_ms();
            double notified = 0;
            Stopwatch whole;
            for (std::size_t i = 0; i < table.size(); ++i) {
                if (is_asio_step(table[i])) continue;
                Stopwatch one;
                // Each step is timed alone and its notification time is taken right after it, so
                // the association step's shell call comes off that step's time. The whole-run time
                // subtracts the sum over all steps.
                bool stored = table[i].run();
                double step_ms = one.elapsed_ms();
                double step_notified = notification.take_ms();
                comparison.steps[i].milliseconds.push_back(step_ms - step_notified);
                notified += step_notified;
                // A refused write counts as a mismatch, printed with a 1-based step number. The
                // remaining steps still run.
                if (!stored) {
                    std::fprintf(stderr, "steps: step %zu reported a refused write\n", i + 1);
                    ++comparison.mismatches;
                }
            }
            double elapsed = whole.elapsed_ms() - notified;
            comparison.ours_notification_ms.push_back(notified);
            state.after_run("our steps", n, true, comparison.mismatches);
            // This is called after the state check while the registry still holds exactly our
            // first run's writes, before any reference clears it.
            if (n == 1 && after_first_run_of_ours) after_first_run_of_ours();
            return elapsed;
        },
        reference(write_one_by_one, "one write at a time", &comparison.reference_notification_ms),
        reference(write_grouped_by_key, "writes grouped by key", nullptr),
    };
    // The series are read back by the contenders' positions: ours, one by one, grouped.
    auto series = run_interleaved(repetitions, contenders);
    comparison.ours_ms = series[0];
    comparison.one_by_one_ms = series[1];
    comparison.grouped_ms = series[2];
    return comparison;
}

AsioComparison compare_asio_registration(int repetitions) {
    AsioComparison comparison;
    const std::span<const qz::RegistrationStep> table = qz::registration_steps();
    auto asio = std::find_if(table.begin(), table.end(), is_asio_step);
    if (asio == table.end()) {
        comparison.faults = 1;
        return comparison;
    }
    // The x86 library, as the step's first run registers it.
    const qz::Text command = "cmd /c regsvr32 /S \"" + qz::InstallDirectory + "\\qzasio.dll\"";
    StateCheck state(asio_trace_areas());
    const TimedRun contenders[] = {
        [&](int n) {
            state.clear();
            Stopwatch stopwatch;
            asio->run();
            double elapsed = stopwatch.elapsed_ms();
            state.after_run("our ASIO step", n, true, comparison.mismatches);
            // This is read in repetition 1 only, right after after_run stored that run's snapshot
            // as the expected state.
            if (n == 1) comparison.trace_values = state.expected().values.size();
            return elapsed;
        },
        [&](int n) {
            state.clear();
            Stopwatch stopwatch;
            // A failure to start or a timeout adds a fault, but the elapsed time still goes into
            // the series.
            if (!run_hidden_and_wait(command)) ++comparison.faults;
            double elapsed = stopwatch.elapsed_ms();
            state.after_run("one regsvr32 run", n, false, comparison.mismatches);
            return elapsed;
        },
    };
    auto series = run_interleaved(repetitions, contenders);
    comparison.ours_ms = series[0];
    comparison.reference_ms = series[1];
    return comparison;
}

}  // namespace qzbench
