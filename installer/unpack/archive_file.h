// The archive file as minizip reads it: opened once, read through two buffered windows.
#pragma once

#include "gbk_text.h"
#include "win32_handles.h"

#include <ioapi.h>

#include <cstdint>
#include <memory>

namespace qz {

// minizip reads an archive's headers a byte at a time and goes back and forth between the
// central directory at the end and each entry's local header and data. Unbuffered, that is
// one ReadFile per header byte. Here each of the two places keeps a window of its own, so
// the whole archive is read about once, in large pieces, with a fixed amount of memory.
class ArchiveFile {
public:
    // Opened by its ANSI (GBK) path for reading; others may read it meanwhile, nobody may
    // change it.
    explicit ArchiveFile(const Text& path);
    // The file open at `file`, read through a handle of its own (the caller keeps its own).
    explicit ArchiveFile(HANDLE file);
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    explicit operator bool() const { return static_cast<bool>(file_); }

    // True when the file begins with a ZIP local file header (50 4B 03 04).
    bool starts_with_local_file_header();

    // minizip's file functions over this file, for unzOpen2_64 (whose file name is then not
    // looked at). The file must outlive the archive opened with them; closing that archive
    // leaves the file open.
    zlib_filefunc64_def file_functions();

private:
    void take_size();

    static constexpr std::size_t WindowSize = 64 * 1024;
    struct Window {
        std::unique_ptr<unsigned char[]> bytes;  // allocated at the first fill
        std::uint64_t start = 0;                  // file offset of bytes[0]
        std::size_t length = 0;                   // bytes read there
        std::uint64_t end() const { return start + length; }
        bool holds(std::uint64_t position) const { return position >= start && position < end(); }
    };

    std::size_t read(void* into, std::size_t size);
    bool seek(std::uint64_t offset, int origin);
    const Window& window_for(std::uint64_t position);
    void fill(Window& window, std::uint64_t start);

    UniqueHandle file_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    bool failed_ = false;
    Window windows_[2];
    int last_used_ = 0;  // index of the window read most recently
};

}  // namespace qz
