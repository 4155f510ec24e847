/*
 * Unpacks a zip archive with minizip in the plainest way, as a timing reference. Entries are
 * visited in archive order. Each file is inflated whole into one reused buffer and written in one
 * call. It is then given its stored time and normal attributes on the open handle before the
 * handle is closed.
 */
#include "plain_unpack.h"

#include "win32_handles.h"

#include <unzip.h>

#include <memory>
#include <vector>

namespace qzbench {

namespace {

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};

// The same work as the installer's after writing an entry: its DOS time (local) as the
// file's creation, access and write time in UTC, and normal attributes, in one call on the
// open file.
bool set_entry_time_and_normal_attributes(HANDLE file, const unz_file_info64& info) {
    FILETIME local{}, utc{};
    // The packed DOS stamp holds the date in its high word and the time in its low word. The stamp
    // is local time, so it is converted to UTC before it is set.
    if (!DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &local) ||
        !LocalFileTimeToFileTime(&local, &utc)) {
        return false;
    }
    LARGE_INTEGER time{};
    time.LowPart = utc.dwLowDateTime;
    time.HighPart = static_cast<LONG>(utc.dwHighDateTime);
    // The change time stays zero, which leaves that time as it is; only the three times set below
    // and the attributes change.
    FILE_BASIC_INFO basic{};
    basic.CreationTime = basic.LastAccessTime = basic.LastWriteTime = time;
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic)) != 0;
}

}  // namespace

bool plain_minizip_unpack(const qz::Text& archive, const qz::Text& folder) {
    // Its result is not checked, so a folder left from an earlier run does not stop the unpacking.
    CreateDirectoryA(folder.c_str(), nullptr);
    std::unique_ptr<void, ArchiveCloser> zip(unzOpen64(archive.c_str()));
    if (!zip) return false;
    std::vector<char> data;
    std::vector<char> name(64 * 1024);
    int status = unzGoToFirstFile(zip.get());
    for (; status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name.data(), static_cast<uLong>(name.size()),
                                    nullptr, 0, nullptr, 0) != UNZ_OK) {
            return false;
        }
        qz::Text target = folder + "\\" + name.data();
        for (char& c : target) {
            if (c == '/') c = '\\';
        }
        // A name ending in a separator is a folder entry. target is never empty, since it holds at
        // least the folder and a backslash.
        if (target.back() == '\\') {
            CreateDirectoryA(target.c_str(), nullptr);
            continue;
        }
        data.resize(static_cast<std::size_t>(info.uncompressed_size));
        // A short read, such as one from a damaged entry, fails the whole unpacking.
        bool read = unzOpenCurrentFile(zip.get()) == UNZ_OK &&
                    unzReadCurrentFile(zip.get(), data.data(), static_cast<unsigned>(data.size())) ==
                        static_cast<int>(data.size());
        // Closing the entry checks its CRC, as the installer's unpacking does.
        if (unzCloseCurrentFile(zip.get()) != UNZ_OK || !read) return false;
        qz::UniqueHandle file(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || !WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written,
                                nullptr) ||
            written != data.size() || !set_entry_time_and_normal_attributes(file.get(), info) ||
            !file.close()) {
            return false;
        }
    }
    // Any other status means the step to the next entry failed, so the unpacking is reported as
    // incomplete.
    return status == UNZ_END_OF_LIST_OF_FILE;
}

}  // namespace qzbench
