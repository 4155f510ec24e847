#include "archive_file.h"

#include <algorithm>
#include <cstring>

namespace qz {

ArchiveFile::ArchiveFile(const Text& path)
    : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr)) {
    take_size();
}

ArchiveFile::ArchiveFile(HANDLE file) {
    // Every read names its own offset, so the two handles' shared file position is never used.
    HANDLE own = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        file_.reset(own);
    }
    take_size();
}

void ArchiveFile::take_size() {
    LARGE_INTEGER size{};
    if (file_ && GetFileSizeEx(file_.get(), &size)) {
        size_ = static_cast<std::uint64_t>(size.QuadPart);
    } else {
        file_.reset();
    }
}

bool ArchiveFile::starts_with_local_file_header() {
    static const unsigned char signature[4] = {0x50, 0x4B, 0x03, 0x04};
    unsigned char head[4] = {};
    position_ = 0;
    return read(head, sizeof(head)) == sizeof(head) && std::memcmp(head, signature, 4) == 0;
}

std::size_t ArchiveFile::read(void* into, std::size_t size) {
    auto* out = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    while (done < size && position_ < size_) {
        const Window& window = window_for(position_);
        if (!window.holds(position_)) break;  // the file could not be read there
        std::size_t offset = static_cast<std::size_t>(position_ - window.start);
        std::size_t count = std::min(size - done, window.length - offset);
        std::memcpy(out + done, window.bytes.get() + offset, count);
        done += count;
        position_ += count;
    }
    return done;
}

bool ArchiveFile::seek(std::uint64_t offset, int origin) {
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: position_ = offset; return true;
        case ZLIB_FILEFUNC_SEEK_CUR: position_ += offset; return true;
        case ZLIB_FILEFUNC_SEEK_END: position_ = size_ + offset; return true;
        default: return false;
    }
}

const ArchiveFile::Window& ArchiveFile::window_for(std::uint64_t position) {
    for (int i = 0; i < 2; ++i) {
        if (windows_[i].holds(position)) {
            last_used_ = i;
            return windows_[i];
        }
    }
    // Windows cover whole aligned pieces of the file, so that reads that step backwards (the
    // search for the end of the central directory) find the piece they need already read.
    const std::uint64_t start = position - position % WindowSize;
    // The piece right after a window continues that window, so an entry's data streaming
    // through one window leaves the central directory in the other; any other piece takes
    // the window read less recently.
    int chosen = 1 - last_used_;
    for (int i = 0; i < 2; ++i) {
        if (windows_[i].length > 0 && windows_[i].end() == start) chosen = i;
    }
    last_used_ = chosen;
    fill(windows_[chosen], start);
    return windows_[chosen];
}

void ArchiveFile::fill(Window& window, std::uint64_t start) {
    if (!window.bytes) window.bytes = std::make_unique_for_overwrite<unsigned char[]>(WindowSize);
    window.start = start;
    window.length = 0;
    DWORD wanted = static_cast<DWORD>(std::min<std::uint64_t>(WindowSize, size_ - start));
    // The read names its own offset: no separate seek.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(start);
    at.OffsetHigh = static_cast<DWORD>(start >> 32);
    DWORD got = 0;
    if (!ReadFile(file_.get(), window.bytes.get(), wanted, &got, &at) || got != wanted) {
        failed_ = true;
    }
    window.length = got;
}

zlib_filefunc64_def ArchiveFile::file_functions() {
    zlib_filefunc64_def functions{};
    functions.opaque = this;
    functions.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
    functions.zread_file = [](voidpf, voidpf stream, void* into, uLong size) -> uLong {
        return static_cast<uLong>(static_cast<ArchiveFile*>(stream)->read(into, size));
    };
    functions.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
    functions.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T {
        return static_cast<ArchiveFile*>(stream)->position_;
    };
    functions.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
        return static_cast<ArchiveFile*>(stream)->seek(offset, origin) ? 0 : -1;
    };
    // The file stays open: it belongs to this object.
    functions.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    functions.zerror_file = [](voidpf, voidpf stream) -> int {
        return static_cast<ArchiveFile*>(stream)->failed_ ? 1 : 0;
    };
    return functions;
}

}  // namespace qz
