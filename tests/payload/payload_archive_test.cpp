// The payload archive that the installer embeds: its entries, and its unpacking into a
// folder with blanks and Chinese names.
#include "blob_payload_archive.h"
#include "unzip_to_folder.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <unzip.h>
// After unzip.h, which it builds on.
#include <iowin32.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace qztest;

namespace {

// One archive entry as minizip reports it: `flag` is the general-purpose bit flag, whose bit 0x800
// would mark UTF-8 names; `method` is the compression method (0 stored, 8 deflated); `data` holds
// the uncompressed bytes.
struct Entry {
    std::string name;  // GBK, "/" separators
    unsigned long flag = 0;
    unsigned long method = 0;
    Bytes data;
};

// The embedded block is written byte for byte, so minizip and UnzipToFolder both read the very
// archive the installer carries.
void write_archive(const std::string& path) {
    auto block = qz::blobs::payload_archive();
    write_file(path, std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
}

// Every entry with its data, read with minizip.
std::vector<Entry> read_entries(const std::string& path) {
    std::vector<Entry> entries;
    // The Win32 ANSI file functions open the path, which runs through a scratch folder with a
    // blank and Chinese characters in its name.
    zlib_filefunc64_def io{};
    fill_win32_filefunc64A(&io);
    unzFile archive = unzOpen2_64(path.c_str(), &io);
    // An archive that cannot be opened gives an empty list, which the tests' count of 124 entries
    // then reports.
    if (!archive) return entries;
    // The walk ends at the first result other than UNZ_OK, normally the end of the list.
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[512] = {};
        // The buffer is zeroed and one byte is kept back, so the name always ends in a zero; a
        // name of 511 bytes or more is cut short.
        unzGetCurrentFileInfo64(archive, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0);
        // The data is sized from the uncompressed size in the directory, so a single read fills
        // it.
        Entry entry{name, info.flag, info.compression_method, Bytes(info.uncompressed_size)};
        unzOpenCurrentFile(archive);
        // Folders and empty files have nothing to read; every other entry is read whole in one
        // call.
        if (!entry.data.empty()) unzReadCurrentFile(archive, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        // Closing after the whole entry has been read compares its CRC, so data that does not
        // match its checksum fails here.
        EXPECT_EQ(unzCloseCurrentFile(archive), UNZ_OK) << name;
        entries.push_back(std::move(entry));
    }
    unzClose(archive);
    return entries;
}

// A trailing "/" is dropped first, so a folder's parent is the folder above it: "SDK/qzfx_qzm120/"
// gives "SDK/", "SDK/qzfx_qzm120/tv/x.tv" gives "SDK/qzfx_qzm120/tv/", and "uninst.exe" or "ext/"
// gives "". The name must not be empty.
std::string parent_folder(const std::string& name) {
    std::string trimmed = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    std::size_t cut = trimmed.rfind('/');
    return cut == std::string::npos ? "" : trimmed.substr(0, cut + 1);
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The PE machine of a program image: 0x14c x86, 0x8664 x64.
unsigned machine_of(const Bytes& image) {
    // Anything under 0x40 bytes, or not starting with "MZ", gives 0.
    if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return 0;
    // The PE header's offset is the little-endian 32-bit value at 0x3c.
    std::size_t pe = image[0x3c] | image[0x3d] << 8 | image[0x3e] << 16 | image[0x3f] << 24;
    if (pe + 6 > image.size() || image[pe] != 'P' || image[pe + 1] != 'E') return 0;
    // The machine field is the 16-bit value that follows the four-byte "PE\0\0" signature.
    return image[pe + 4] | image[pe + 5] << 8;
}

class PayloadArchive : public ::testing::Test {
protected:
    // `by_name` points into `entries`, so `entries` must not change after these pointers are
    // taken.
    void SetUp() override {
        write_archive(archive_path);
        entries = read_entries(archive_path);
        for (const auto& entry : entries) by_name[entry.name] = &entry;
    }
    // `scratch` is declared before `archive_path`, so the scratch folder exists when the path is
    // built from it.
    ScratchFolder scratch{"payload 压缩包"};
    std::string archive_path = scratch.file("qZ Audio Driver.temp");
    std::vector<Entry> entries;
    std::map<std::string, const Entry*> by_name;
};

TEST_F(PayloadArchive, HoldsItsEntriesWithGbkNamesFoldersFirst) {
    ASSERT_EQ(entries.size(), 124u);
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        // This is the flag bit that would mark a name as UTF-8.
        EXPECT_EQ(entry.flag & 0x800, 0u) << entry.name << ": names are GBK, not UTF-8";
        EXPECT_TRUE(entry.method == 0 || entry.method == 8) << entry.name;
        if (entry.name.back() == '/') {
            folders.push_back(entry.name);
            EXPECT_TRUE(entry.data.empty()) << entry.name;
        }
        std::string parent = parent_folder(entry.name);
        if (!parent.empty()) {
            // Each parent folder must already have appeared in the list, so folders come before
            // their contents.
            EXPECT_TRUE(std::find(folders.begin(), folders.end(), parent) != folders.end())
                << entry.name << " comes before its folder";
        }
    }
    EXPECT_EQ(folders, std::vector<std::string>({"64/", "SDK/", "SDK/qzfx_qzm120/", "SDK/qzfx_qzm120/tv/",
                                                 "ext/", "基础效果/"}));
    // The Chinese names are stored as these GBK bytes.
    ASSERT_TRUE(by_name.count("基础效果/"));
    // The lookup by the literal succeeds only when its bytes equal the stored name, and the check
    // pins those bytes.
    EXPECT_EQ(bytes_of(by_name["基础效果/"]->name),
              Bytes({0xBB, 0xF9, 0xB4, 0xA1, 0xD0, 0xA7, 0xB9, 0xFB, '/'}));

    const char* named[] = {
        "uninst.exe", "qzsetup.exe", "qzmixer.exe", "qzasio.dll", "qzaddons.qza", "qzskin.qzs",
        "qzfxpack.qzl", "11插件.qzl", "zelt.qzl", "Velin.qzl", "asynth.qzl", "drumsynth.qzl",
        "qzfxadc.qzl", "organ.qzl", "效果下载.url", "64/qzmixer.exe", "64/qzsetup.exe",
        "64/qzskin.qzs", "ext/w.tv", "ext/p.tv", "ext/s.tv", "ext/t.tv", "ext/h.tv",
        "基础效果/5.1效果.qz", "基础效果/7.1效果.qz", "基础效果/presetfx.exe"};
    for (const char* name : named) EXPECT_TRUE(by_name.count(name)) << name;
    // The 64 folder holds no ASIO library.
    EXPECT_FALSE(by_name.count("64/qzasio.dll"));

    auto count = [&](auto&& pick) { return std::count_if(entries.begin(), entries.end(), pick); };
    EXPECT_EQ(count([](const Entry& e) { return parent_folder(e.name).empty() && ends_with(e.name, ".qzl"); }), 17);
    EXPECT_EQ(count([](const Entry& e) { return parent_folder(e.name) == "SDK/qzfx_qzm120/tv/" && ends_with(e.name, ".tv"); }), 59);
    // parent_folder("ext/") is "", so the folder's own entry is not counted: the five are its
    // files.
    EXPECT_EQ(count([](const Entry& e) { return parent_folder(e.name) == "ext/"; }), 5);
    EXPECT_EQ(count([](const Entry& e) { return ends_with(e.name, ".qzs"); }), 5);
    // Counts only the direct children of 64/; the folder entry itself is left out.
    EXPECT_EQ(count([](const Entry& e) { return parent_folder(e.name) == "64/"; }), 8);
    EXPECT_EQ(count([](const Entry& e) { return parent_folder(e.name) == "基础效果/"; }), 6);
}

TEST_F(PayloadArchive, CarriesTheBuildsProgramsForTheirMachines) {
    struct Case {
        std::string entry, built;
        unsigned machine;
    };
    const Case cases[] = {
        {"基础效果/presetfx.exe", "presetfx.exe", 0x14c},
        {"qzmixer.exe", "qzmixer.exe", 0x14c},
        {"qzsetup.exe", "qzsetup.exe", 0x14c},
        {"uninst.exe", "uninst.exe", 0x14c},
        {"qzasio.dll", "qzasio.dll", 0x14c},
        {"64/qzmixer.exe", "x64\\qzmixer.exe", 0x8664},
        {"64/qzsetup.exe", "x64\\qzsetup.exe", 0x8664},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(by_name.count(c.entry)) << c.entry;
        const Bytes& data = by_name[c.entry]->data;
        // Each entry is the build's own program byte for byte; the x64 copies come from the
        // build's x64 folder.
        EXPECT_EQ(data, read_file(built_program(c.built))) << c.entry;
        // 0x14c marks the 32-bit programs and 0x8664 the x64 ones.
        EXPECT_EQ(machine_of(data), c.machine) << c.entry;
    }
}

TEST_F(PayloadArchive, UnpacksWholeIntoAFolderWithBlanksAndChineseNames) {
    std::string target = scratch.file("Program Files (x86)\\qZ 项目 安装");
    std::vector<int> events;
    qz::ZipArchiveComponent component{[&](int percentage) {
        events.push_back(percentage);
        return true;
    }};
    // The target is given with a trailing separator.
    ASSERT_EQ(qz::UnzipToFolder(component, archive_path, target + "\\"), 1);

    // One event per entry (124) plus a final 100.
    ASSERT_EQ(events.size(), 125u);
    // Integer division gives the steps: event 1 is 100/124 = 0, event 2 is 200/124 = 1, event 7 is
    // 700/124 = 5, and event 123 is 12300/124 = 99.
    for (int i = 0; i < 124; ++i) EXPECT_EQ(events[i], i * 100 / 124) << "event " << i;
    EXPECT_EQ(std::vector<int>(events.begin(), events.begin() + 8), std::vector<int>({0, 0, 1, 2, 3, 4, 4, 5}));
    EXPECT_EQ(events[123], 99);
    EXPECT_EQ(events[124], 100);

    // Every file as the build laid it out, byte for byte.
    std::string tree = program_folder() + "\\..\\payload\\archive-tree\\";
    for (const Entry& entry : entries) {
        std::string relative = entry.name;
        std::replace(relative.begin(), relative.end(), '/', '\\');
        std::string unpacked = target + "\\" + relative;
        if (entry.name.back() == '/') {
            EXPECT_TRUE(folder_exists(unpacked)) << unpacked;
        } else {
            EXPECT_EQ(read_file(unpacked), entry.data) << unpacked;
            // The unpacked file must also equal the file in the build's archive tree, not only the
            // archive's copy.
            EXPECT_EQ(read_file(unpacked), read_file(tree + relative)) << unpacked;
        }
    }
}

}  // namespace
