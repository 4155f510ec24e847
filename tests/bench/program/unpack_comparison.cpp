/*
 * Times the installer's UnzipToFolder against a plain minizip unpack of the same archive. Each run
 * unpacks into its own numbered folder under work_folder, which is removed first. The last
 * folders, the last result and our last run's progress percentages are kept for later checks.
 */
#include "unpack_comparison.h"

#include "folder_tree.h"
#include "paired_runs.h"
#include "plain_unpack.h"
#include "stopwatch.h"
#include "unzip_to_folder.h"

#include <string>

namespace qzbench {

UnpackComparison compare_unpacking(const qz::Text& archive, const qz::Text& work_folder,
                                   int repetitions) {
    CreateDirectoryA(work_folder.c_str(), nullptr);
    UnpackComparison comparison;
    std::vector<int> events;
    // The window's handler only moves the progress bar; recording the percentage is as light.
    qz::ZipArchiveComponent component;
    component.UnzipProgress = [&events](int percentage) {
        events.push_back(percentage);
        return true;
    };
    // Example: work folder C:\w, side ours and repetition 3 give C:\w\ours-3.
    auto folder = [&work_folder](const char* side, int n) {
        return work_folder + "\\" + side + "-" + std::to_string(n);
    };
    const TimedRun contenders[] = {
        [&](int n) {
            comparison.last_ours_folder = folder("ours", n);
            // The old tree is removed before the stopwatch starts, so deletion is not timed.
            remove_tree(comparison.last_ours_folder);
            events.clear();
            // Reserving space keeps allocation out of the timed unpack for up to 256 progress
            // events. events holds only the latest run's percentages.
            events.reserve(256);
            Stopwatch stopwatch;
            // The installer hands the installation folder with a trailing backslash.
            comparison.last_result =
                qz::UnzipToFolder(component, archive, comparison.last_ours_folder + "\\");
            return stopwatch.elapsed_ms();
        },
        [&](int n) {
            comparison.last_plain_folder = folder("plain", n);
            remove_tree(comparison.last_plain_folder);
            Stopwatch stopwatch;
            bool whole = plain_minizip_unpack(archive, comparison.last_plain_folder);
            double elapsed = stopwatch.elapsed_ms();
            // plain_whole stays false once any plain run fails.
            comparison.plain_whole = comparison.plain_whole && whole;
            return elapsed;
        },
    };
    auto series = run_interleaved(repetitions, contenders);
    comparison.ours_ms = series[0];
    comparison.plain_ms = series[1];
    comparison.last_events = events;
    return comparison;
}

}  // namespace qzbench
