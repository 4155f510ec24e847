#include "unzip_to_folder.h"

#include "folder_paths.h"
#include "win32_handles.h"

#include <unzip.h>
// After unzip.h, which it builds on.
#include <iowin32.h>

#include <memory>
#include <vector>

namespace qz {

namespace {

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using OpenArchive = std::unique_ptr<void, ArchiveCloser>;

bool starts_with_local_file_header(const Text& path) {
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    unsigned char head[4] = {};
    DWORD read = 0;
    return file && ReadFile(file.get(), head, sizeof(head), &read, nullptr) && read == 4 &&
           head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
}

// Opened through the Win32 file functions, so that GBK paths are taken in the ANSI code page.
OpenArchive open_archive(const Text& path) {
    zlib_filefunc64_def io{};
    fill_win32_filefunc64A(&io);
    return OpenArchive(unzOpen2_64(path.c_str(), &io));
}

// Writes the current entry's inflated data to `target`, replacing a file there, and gives
// the file the entry's time.
bool write_current_entry(unzFile archive, const Text& target, const unz_file_info64& info) {
    // A read-only, hidden or system file of an earlier installation can then be replaced.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    UniqueHandle file(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
    std::vector<char> buffer(64 * 1024);
    bool written_whole = true;
    for (;;) {
        int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got == 0) break;
        DWORD written = 0;
        if (got < 0 || !WriteFile(file.get(), buffer.data(), static_cast<DWORD>(got), &written, nullptr) ||
            written != static_cast<DWORD>(got)) {
            written_whole = false;
            break;
        }
    }
    // Closing the entry also checks the data against its CRC.
    if (unzCloseCurrentFile(archive) != UNZ_OK || !written_whole) return false;
    FILETIME local{}, utc{};
    if (DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &local) &&
        LocalFileTimeToFileTime(&local, &utc)) {
        SetFileTime(file.get(), &utc, &utc, &utc);
    }
    if (!file.close()) return false;
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return true;
}

bool unpack_current_entry(unzFile archive, const Text& folder) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    Text name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    std::optional<Text> target = entry_target_path(folder, name);
    if (!target) return false;
    if (name.back() == '/') return folder_exists(*target) || create_folder_tree(*target);
    return write_current_entry(archive, *target, info);
}

class ProgressEvent {
public:
    explicit ProgressEvent(const ZipArchiveComponent& component) : component_(component) {}
    // False when a handler asked to stop.
    bool raise(int percentage) const {
        return !component_.UnzipProgress || component_.UnzipProgress(percentage);
    }

private:
    const ZipArchiveComponent& component_;
};

}  // namespace

int UnzipToFolder(const ZipArchiveComponent& component, const Text& archive_path,
                  const Text& destination_folder) {
    if (archive_path.empty() || destination_folder.empty()) return UnzipMissingInput;
    ProgressEvent progress(component);
    // Every other end but a stop by the handler raises one final event.
    auto end_with = [&](int result, int final_percentage) {
        progress.raise(final_percentage);
        return result;
    };
    if (!file_exists(archive_path)) return end_with(UnzipMissingInput, 0);
    if (!folder_exists(destination_folder) && !create_folder_tree(destination_folder)) {
        return end_with(UnzipFailed, 0);
    }
    if (!starts_with_local_file_header(archive_path)) return end_with(UnzipFailed, 0);
    OpenArchive archive = open_archive(archive_path);
    if (!archive) return end_with(UnzipFailed, 0);
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) return end_with(UnzipFailed, 0);

    const ZPOS64_T total = global.number_entry;
    const Text folder = with_trailing_backslash(destination_folder);
    int position = unzGoToFirstFile(archive.get());
    for (ZPOS64_T i = 0; i < total; ++i) {
        if (position != UNZ_OK || !unpack_current_entry(archive.get(), folder)) {
            return end_with(UnzipFailed, 100);
        }
        int percentage = static_cast<int>(static_cast<double>(i) / static_cast<double>(total) * 100.0);
        if (!progress.raise(percentage)) return UnzipSucceeded;
        position = unzGoToNextFile(archive.get());
    }
    return end_with(UnzipSucceeded, 100);
}

}  // namespace qz
