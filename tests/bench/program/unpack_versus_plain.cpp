// qz_unpack_bench: the installer's UnzipToFolder next to the plainest minizip loop over the
// same archive, interleaved in one process, so that both see the same warm Wine and disk.
//
//   qz_unpack_bench.exe [--repetitions N] <archive> <work folder>
//       N times (default 15): (a) UnzipToFolder into <work folder>\ours-<n> and (b) the plain
//       loop into <work folder>\plain-<n>, each into a fresh folder, the order alternating
//       between repetitions. Prints the figures as "<name> <value>", one per line, ending with
//       the median of the paired ratios ours/plain. Exit code 1 when either did not unpack
//       the whole archive.
#include "folder_tree.h"
#include "stopwatch.h"
#include "unzip_to_folder.h"
#include "win32_handles.h"

#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Open the archive; for each entry: a folder is created, a file is inflated whole into one
// buffer and written with CreateFileA + WriteFile. No progress, attributes, times or checks.
bool plain_minizip_loop(const qz::Text& archive, const qz::Text& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) return false;
    bool ok = true;
    std::vector<char> data;
    char name[65536];
    for (int status = unzGoToFirstFile(zip); ok && status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK;
        if (!ok) break;
        qz::Text target = folder + "\\" + name;
        for (char& c : target) {
            if (c == '/') c = '\\';
        }
        if (target.back() == '\\') {
            CreateDirectoryA(target.c_str(), nullptr);
            continue;
        }
        data.resize(static_cast<std::size_t>(info.uncompressed_size));
        ok = unzOpenCurrentFile(zip) == UNZ_OK &&
             unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size())) ==
                 static_cast<int>(data.size());
        unzCloseCurrentFile(zip);
        qz::UniqueHandle file(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        ok = ok && file && WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
             written == data.size();
    }
    unzClose(zip);
    return ok;
}

void print_series(const char* name, const std::vector<double>& values) {
    std::printf("%s.median %.3f\n%s.runs", name, qzbench::median(values), name);
    for (double value : values) std::printf(" %.3f", value);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 15;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::atoi(argv[++i]);
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2 || repetitions < 1) {
        std::fprintf(stderr, "usage: qz_unpack_bench [--repetitions N] <archive> <work folder>\n");
        return 2;
    }
    const qz::Text& archive = positional[0];
    const qz::Text& work = positional[1];
    CreateDirectoryA(work.c_str(), nullptr);

    qz::ZipArchiveComponent component;
    std::vector<int> events;
    // As light as the window's handler, which only moves the progress bar.
    component.UnzipProgress = [&events](int percentage) {
        events.push_back(percentage);
        return true;
    };
    std::vector<double> ours, plain, ratios;
    bool all_whole = true;
    int ours_entries = -1, plain_entries = -1;
    for (int n = 1; n <= repetitions; ++n) {
        qz::Text ours_folder = work + "\\ours-" + std::to_string(n);
        qz::Text plain_folder = work + "\\plain-" + std::to_string(n);
        qzbench::remove_tree(ours_folder);
        qzbench::remove_tree(plain_folder);
        double ours_ms = 0, plain_ms = 0;
        auto run_ours = [&] {
            events.clear();
            events.reserve(256);
            qzbench::Stopwatch stopwatch;
            int result = qz::UnzipToFolder(component, archive, ours_folder + "\\");
            ours_ms = stopwatch.elapsed_ms();
            all_whole = all_whole && result == 1 && !events.empty() && events.back() == 100;
        };
        auto run_plain = [&] {
            qzbench::Stopwatch stopwatch;
            bool ok = plain_minizip_loop(archive, plain_folder);
            plain_ms = stopwatch.elapsed_ms();
            all_whole = all_whole && ok;
        };
        // Alternating the order takes out whatever the first of a pair pays for the second.
        if (n % 2) {
            run_ours();
            run_plain();
        } else {
            run_plain();
            run_ours();
        }
        ours.push_back(ours_ms);
        plain.push_back(plain_ms);
        ratios.push_back(ours_ms / plain_ms);
        ours_entries = qzbench::count_tree_entries(ours_folder);
        plain_entries = qzbench::count_tree_entries(plain_folder);
        all_whole = all_whole && ours_entries > 0 && ours_entries == plain_entries;
    }
    std::printf("repetitions %d\nentries %d\n", repetitions, ours_entries);
    print_series("ours_ms", ours);
    print_series("plain_ms", plain);
    print_series("ratio", ratios);
    std::printf("all_whole %d\n", all_whole ? 1 : 0);
    return all_whole ? 0 : 1;
}
