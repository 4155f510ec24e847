#include "unpack_timing.h"

#include "folder_tree.h"
#include "stopwatch.h"
#include "unzip_to_folder.h"

#include <string>

namespace qzbench {

UnpackRuns time_unpacking(const qz::Text& archive, const qz::Text& work_folder, int repetitions) {
    UnpackRuns runs;
    std::vector<int> events;
    // The window's handler only moves the progress bar; recording the percentage is as light.
    qz::ZipArchiveComponent component;
    component.UnzipProgress = [&events](int percentage) {
        events.push_back(percentage);
        return true;
    };
    for (int n = 1; n <= repetitions; ++n) {
        qz::Text folder = work_folder + "\\unzip-" + std::to_string(n);
        remove_tree(folder);
        events.clear();
        events.reserve(256);
        Stopwatch stopwatch;
        // The installer hands the installation folder with a trailing backslash.
        int result = qz::UnzipToFolder(component, archive, folder + "\\");
        runs.milliseconds.push_back(stopwatch.elapsed_ms());
        runs.last_result = result;
        runs.last_folder = folder;
    }
    runs.last_events = events;
    return runs;
}

}  // namespace qzbench
