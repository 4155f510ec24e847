#include "unzip_to_folder.h"

#include "archive_file.h"
#include "folder_paths.h"
#include "win32_handles.h"

#include <unzip.h>

#include <memory>
#include <optional>
#include <vector>

namespace qz {

namespace {

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using OpenArchive = std::unique_ptr<void, ArchiveCloser>;

// What the entries of one unpacking share, allocated once.
struct EntryBuffers {
    // An entry name is at most 65535 bytes long: it is never cut short here.
    std::vector<char> name = std::vector<char>(64 * 1024);
    std::vector<char> data = std::vector<char>(256 * 1024);
};

// Creates the file, replacing one that is there. Windows refuses to replace a read-only
// file, and a hidden or system one when it is not asked for the same attributes: a file of
// an earlier installation is then made normal, and the create is tried once more.
UniqueHandle create_replacing(const Text& target) {
    auto create = [&target] {
        return UniqueHandle(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    UniqueHandle file = create();
    if (!file && GetLastError() == ERROR_ACCESS_DENIED &&
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        file = create();
    }
    return file;
}

// The entry's time (a local DOS time) as the creation, access and write time, and normal
// attributes, in one call on the open file.
void set_time_and_normal_attributes(HANDLE file, const unz_file_info64& info) {
    FILE_BASIC_INFO basic{};  // a time left zero is not changed
    FILETIME local{}, utc{};
    if (DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &local) &&
        LocalFileTimeToFileTime(&local, &utc)) {
        LARGE_INTEGER time{};
        time.LowPart = utc.dwLowDateTime;
        time.HighPart = static_cast<LONG>(utc.dwHighDateTime);
        basic.CreationTime = basic.LastAccessTime = basic.LastWriteTime = time;
    }
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic));
}

// Writes the current entry's inflated data to `target`, replacing a file there, and gives
// the file the entry's time and normal attributes.
bool write_current_entry(unzFile archive, const Text& target, const unz_file_info64& info,
                         std::vector<char>& buffer) {
    UniqueHandle file = create_replacing(target);
    if (!file) return false;
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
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
    set_time_and_normal_attributes(file.get(), info);
    return file.close();
}

// Notes which target could not be written and the error Windows gave for it.
void note_failure(UnzipFailure* failure, const Text& target, DWORD error) {
    if (failure) *failure = UnzipFailure{target, error};
}

bool unpack_current_entry(unzFile archive, const Text& folder, EntryBuffers& buffers, UnzipFailure* failure) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, buffers.name.data(),
                                static_cast<uLong>(buffers.name.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
        return false;
    }
    const Text name(buffers.name.data(), info.size_filename);
    std::optional<Text> target = entry_target_path(folder, name);
    if (!target) {
        note_failure(failure, folder + name, ERROR_INVALID_NAME);
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    const bool written = name.back() == '/' ? folder_exists(*target) || create_folder_tree(*target)
                                            : write_current_entry(archive, *target, info, buffers.data);
    if (!written) note_failure(failure, *target, GetLastError());
    return written;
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

// The unpacking once the texts are given: `open_archive` gives the archive file, or nothing
// when there is none.
template <class OpenArchiveFile>
int unzip_into(const ZipArchiveComponent& component, const Text& destination_folder, UnzipFailure* failure,
               OpenArchiveFile open_archive) {
    ProgressEvent progress(component);
    // Every other end but a stop by the handler raises one final event.
    auto end_with = [&](int result, int final_percentage) {
        progress.raise(final_percentage);
        return result;
    };
    std::optional<ArchiveFile> file = open_archive();
    if (!file) return end_with(UnzipMissingInput, 0);
    if (!folder_exists(destination_folder) && !create_folder_tree(destination_folder)) {
        note_failure(failure, destination_folder, GetLastError());
        return end_with(UnzipFailed, 0);
    }
    if (!*file || !file->starts_with_local_file_header()) return end_with(UnzipFailed, 0);
    zlib_filefunc64_def functions = file->file_functions();
    // Closed before the file it reads. (The name is not looked at: the functions read the file.)
    OpenArchive archive(unzOpen2_64("", &functions));
    if (!archive) return end_with(UnzipFailed, 0);
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) return end_with(UnzipFailed, 0);

    const ZPOS64_T total = global.number_entry;
    const Text folder = with_trailing_backslash(destination_folder);
    EntryBuffers buffers;
    int position = unzGoToFirstFile(archive.get());
    for (ZPOS64_T i = 0; i < total; ++i) {
        if (position != UNZ_OK || !unpack_current_entry(archive.get(), folder, buffers, failure)) {
            return end_with(UnzipFailed, 100);
        }
        int percentage = static_cast<int>(static_cast<double>(i) / static_cast<double>(total) * 100.0);
        if (!progress.raise(percentage)) return UnzipSucceeded;
        position = unzGoToNextFile(archive.get());
    }
    return end_with(UnzipSucceeded, 100);
}

}  // namespace

int UnzipToFolder(const ZipArchiveComponent& component, const Text& archive_path,
                  const Text& destination_folder) {
    if (archive_path.empty() || destination_folder.empty()) return UnzipMissingInput;
    return unzip_into(component, destination_folder, nullptr, [&]() -> std::optional<ArchiveFile> {
        if (!file_exists(archive_path)) return std::nullopt;
        return std::optional<ArchiveFile>(std::in_place, archive_path);
    });
}

int UnzipToFolder(const ZipArchiveComponent& component, HANDLE archive, const Text& destination_folder,
                  UnzipFailure* failure) {
    if (destination_folder.empty()) return UnzipMissingInput;
    return unzip_into(component, destination_folder, failure, [&]() -> std::optional<ArchiveFile> {
        if (!valid_handle(archive)) return std::nullopt;
        return std::optional<ArchiveFile>(std::in_place, archive);
    });
}

}  // namespace qz
