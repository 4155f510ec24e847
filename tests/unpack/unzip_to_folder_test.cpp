// The archive component's unpacking: small archives made at build time (fixtures/), unpacked
// under Wine into folders with blanks and Chinese names.
#include "unzip_to_folder.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qztest;

namespace {

std::string fixture(const std::string& name) { return program_folder() + "\\unpack-fixtures\\" + name; }

// The entries of tree.zip that are files, in archive order, and the folders.
const std::vector<std::string> TreeFiles = {
    "顶层 文件.txt", "文件夹 甲\\数据.bin", "文件夹 甲\\空.txt", "文件夹 甲\\子 目录\\深 处.txt", "末尾.txt"};
const std::vector<std::string> TreeFolders = {"文件夹 甲", "文件夹 甲\\子 目录"};
// Progress of tree.zip's seven entries: (i / 7) * 100 truncated, then 100.
const std::vector<int> TreeEvents = {0, 14, 28, 42, 57, 71, 85, 100};

struct Recorder {
    std::vector<int> events;
    int stop_at_event = 0;  // 1-based; 0 never stops
    qz::ZipArchiveComponent component() {
        return {[this](int percentage) {
            events.push_back(percentage);
            return static_cast<int>(events.size()) != stop_at_event;
        }};
    }
};

// The file's creation, last access and last write time, each as local year, month, day,
// hour, minute and second.
std::vector<std::vector<int>> local_times(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
    std::vector<std::vector<int>> times;
    for (const FILETIME& utc : {data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime}) {
        FILETIME local{};
        SYSTEMTIME time{};
        FileTimeToLocalFileTime(&utc, &local);
        FileTimeToSystemTime(&local, &time);
        times.push_back({time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond});
    }
    return times;
}
// Every entry of the fixtures carries 2012-08-08 08:08:08, local time.
const std::vector<int> EntryTime = {2012, 8, 8, 8, 8, 8};
const std::vector<std::vector<int>> EntryTimes = {EntryTime, EntryTime, EntryTime};

void expect_file_as_in_tree(const std::string& folder, const std::string& name) {
    std::string unpacked = folder + "\\" + name;
    ASSERT_TRUE(file_exists(unpacked)) << unpacked;
    EXPECT_EQ(read_file(unpacked), read_file(fixture("expected\\" + name))) << name;
}

TEST(UnzipToFolder, UnpacksEveryEntryByteForByteIntoNewNestedFolders) {
    ScratchFolder scratch("解压 测试");
    std::string target = scratch.path() + "\\安装 目录\\Program Files\\qZ 项目";
    Recorder recorder;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("tree.zip"), target + "\\"), 1);
    EXPECT_EQ(recorder.events, TreeEvents);
    for (const auto& name : TreeFiles) expect_file_as_in_tree(target, name);
    for (const auto& name : TreeFolders) EXPECT_TRUE(folder_exists(target + "\\" + name)) << name;
    EXPECT_TRUE(read_file(target + "\\文件夹 甲\\空.txt").empty());

    // Each file carries the entry's time (reading it may since have moved its access time).
    std::vector<std::vector<int>> times = local_times(target + "\\末尾.txt");
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0], EntryTime);
    EXPECT_EQ(times[2], EntryTime);

    // Again over the existing files, the folder now given without a trailing backslash.
    write_file(target + "\\末尾.txt", "changed by the user");
    Recorder again;
    EXPECT_EQ(qz::UnzipToFolder(again.component(), fixture("tree.zip"), target), 1);
    EXPECT_EQ(again.events, TreeEvents);
    expect_file_as_in_tree(target, "末尾.txt");
}

// "淺" is 0x9C 0x5C in GBK: its second byte is no backslash, neither inside the path nor at
// its end, where the folder still needs one before the entry names.
TEST(UnzipToFolder, ReadsTheDestinationCharacterByCharacter) {
    ScratchFolder scratch("字符 测试");
    std::string target = scratch.file("淺 层\\目录淺");
    ASSERT_EQ(std::string("淺").substr(1), "\\");
    Recorder recorder;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("tree.zip"), target), 1);
    EXPECT_EQ(recorder.events, TreeEvents);
    for (const auto& name : TreeFiles) expect_file_as_in_tree(target, name);
}

// Files of an earlier run, marked read-only, hidden and system and written since, are
// replaced and left normal, with the entry's times.
TEST(UnzipToFolder, ReplacesReadOnlyHiddenAndSystemFiles) {
    ScratchFolder scratch("只读 测试");
    ASSERT_EQ(qz::UnzipToFolder({}, fixture("tree.zip"), scratch.path()), 1);
    const std::vector<std::string> earlier = {"顶层 文件.txt", "文件夹 甲\\数据.bin"};
    for (const auto& name : earlier) {
        std::string path = scratch.file(name);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        write_file(path, "an earlier installation");
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                         FILE_ATTRIBUTE_SYSTEM));
    }
    Recorder recorder;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("tree.zip"), scratch.path()), 1);
    EXPECT_EQ(recorder.events, TreeEvents);
    // Before anything reads them, which could move the access time.
    for (const auto& name : earlier) {
        DWORD attributes = GetFileAttributesA(scratch.file(name).c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u)
            << name;
        EXPECT_EQ(local_times(scratch.file(name)), EntryTimes) << name;
    }
    for (const auto& name : TreeFiles) expect_file_as_in_tree(scratch.path(), name);
}

// The installer may still hold the archive it has just written, open for reading.
TEST(UnzipToFolder, UnpacksAnArchiveTheCallerHoldsOpenForReading) {
    ScratchFolder scratch("共享 读取");
    std::string archive = scratch.file("副本 甲.zip");
    ASSERT_TRUE(CopyFileA(fixture("tree.zip").c_str(), archive.c_str(), FALSE));
    qz::UniqueHandle held(CreateFileA(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    Recorder recorder;
    int result = qz::UnzipToFolder(recorder.component(), archive, scratch.file("目标"));
    held.reset();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(recorder.events, TreeEvents);
    for (const auto& name : TreeFiles) expect_file_as_in_tree(scratch.file("目标"), name);
}

// many.zip: a 1 MB stored entry, a 2 MB deflated one and several hundred small ones with
// long names, its headers, central directory records and end record cut by the edges of
// 64 KiB pieces of the file. The names are listed beside it, in archive order.
TEST(UnzipToFolder, ManyEntriesAndLargeOnesUnpackByteForByte) {
    Bytes listed = read_file(fixture("many.zip.names"));
    std::vector<std::string> names;
    std::string line;
    for (std::uint8_t byte : listed) {
        if (byte != '\n') {
            line += static_cast<char>(byte);
            continue;
        }
        for (char& c : line) {
            if (c == '/') c = '\\';
        }
        names.push_back(line);
        line.clear();
    }
    ASSERT_GT(names.size(), 600u);
    ScratchFolder scratch("多条 测试");
    Recorder recorder;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("many.zip"), scratch.path()), 1);
    std::vector<int> events;
    for (std::size_t i = 0; i < names.size(); ++i) {
        events.push_back(static_cast<int>(static_cast<double>(i) / static_cast<double>(names.size()) * 100.0));
    }
    events.push_back(100);
    EXPECT_EQ(recorder.events, events);
    int differing = 0;
    for (const auto& name : names) {
        if (name.back() == '\\') {
            EXPECT_TRUE(folder_exists(scratch.file(name))) << name;
        } else if (read_file(scratch.file(name)) != read_file(fixture("expected-many\\" + name))) {
            ADD_FAILURE() << "differs: " << name;
            if (++differing == 10) break;  // enough to show the fault
        }
    }
}

TEST(UnzipToFolder, AFileInUseEndsTheUnpackingWithZero) {
    ScratchFolder scratch("占用 测试");
    ASSERT_TRUE(CreateDirectoryA(scratch.file("文件夹 甲").c_str(), nullptr));
    std::string busy = scratch.file("文件夹 甲\\数据.bin");
    write_file(busy, "held open");
    qz::UniqueHandle held(CreateFileA(busy.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    Recorder recorder;
    int result = qz::UnzipToFolder(recorder.component(), fixture("tree.zip"), scratch.path());
    held.reset();
    EXPECT_EQ(result, 0);
    // The entries before it, then the final event.
    EXPECT_EQ(recorder.events, std::vector<int>({0, 14, 100}));
    expect_file_as_in_tree(scratch.path(), "顶层 文件.txt");
    EXPECT_EQ(read_file(busy), bytes_of("held open"));
    EXPECT_FALSE(file_exists(scratch.file("文件夹 甲\\空.txt")));
    EXPECT_FALSE(folder_exists(scratch.file("文件夹 甲\\子 目录")));
    EXPECT_FALSE(file_exists(scratch.file("末尾.txt")));
}

// A folder where a file entry goes cannot be replaced by the file.
TEST(UnzipToFolder, AFolderInPlaceOfAFileEndsTheUnpackingWithZero) {
    ScratchFolder scratch("文件夹 占位");
    ASSERT_TRUE(CreateDirectoryA(scratch.file("末尾.txt").c_str(), nullptr));
    Recorder recorder;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("tree.zip"), scratch.path()), 0);
    EXPECT_EQ(recorder.events, std::vector<int>({0, 14, 28, 42, 57, 71, 100}));
    EXPECT_TRUE(folder_exists(scratch.file("末尾.txt")));
    expect_file_as_in_tree(scratch.path(), "文件夹 甲\\子 目录\\深 处.txt");
}

TEST(UnzipToFolder, AHandlerThatGivesBackFalseStopsWithOne) {
    ScratchFolder scratch("停止 测试");
    Recorder recorder;
    recorder.stop_at_event = 3;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("tree.zip"), scratch.path()), 1);
    EXPECT_EQ(recorder.events, std::vector<int>({0, 14, 28}));
    expect_file_as_in_tree(scratch.path(), "文件夹 甲\\数据.bin");
    EXPECT_FALSE(file_exists(scratch.file("文件夹 甲\\空.txt")));
    EXPECT_FALSE(file_exists(scratch.file("末尾.txt")));
}

TEST(UnzipToFolder, MissingTextsAndMissingArchiveGiveMinusOne) {
    ScratchFolder scratch("缺少 测试");
    struct Case {
        std::string archive, folder;
        std::vector<int> events;
    };
    const Case cases[] = {
        {"", scratch.path(), {}},
        {fixture("tree.zip"), "", {}},
        {scratch.file("没有 这个.zip"), scratch.file("目标"), {0}},
        {scratch.path(), scratch.file("目标"), {0}},  // a folder is no archive file
    };
    for (const auto& c : cases) {
        Recorder recorder;
        EXPECT_EQ(qz::UnzipToFolder(recorder.component(), c.archive, c.folder), -1) << c.archive;
        EXPECT_EQ(recorder.events, c.events) << c.archive;
    }
    EXPECT_FALSE(folder_exists(scratch.file("目标")));
}

TEST(UnzipToFolder, FilesThatAreNoZipArchiveGiveZero) {
    for (const char* name : {"empty.zip", "text.zip", "mz-prefixed.zip", "broken.zip"}) {
        ScratchFolder scratch("非 压缩包");
        Recorder recorder;
        EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture(name), scratch.path()), 0) << name;
        EXPECT_EQ(recorder.events, std::vector<int>({0})) << name;
        EXPECT_FALSE(file_exists(scratch.file("顶层 文件.txt"))) << name;
    }
}

TEST(UnzipToFolder, AFolderThatCannotBeCreatedGivesZero) {
    ScratchFolder scratch("无法 创建");
    write_file(scratch.file("一个文件"), "x");
    Recorder recorder;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("tree.zip"), scratch.file("一个文件\\目标")), 0);
    EXPECT_EQ(recorder.events, std::vector<int>({0}));
}

TEST(UnzipToFolder, AFileWhoseFolderHasNoEntryEndsWithZero) {
    ScratchFolder scratch("无 父");
    Recorder recorder;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("no-parent.zip"), scratch.path()), 0);
    EXPECT_EQ(recorder.events, std::vector<int>({0, 100}));
    EXPECT_TRUE(file_exists(scratch.file("a.txt")));
    EXPECT_FALSE(folder_exists(scratch.file("缺少")));
    EXPECT_FALSE(file_exists(scratch.file("c.txt")));
}

TEST(UnzipToFolder, DataThatFailsItsChecksumEndsWithZero) {
    ScratchFolder scratch("校验 测试");
    Recorder recorder;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture("bad-crc.zip"), scratch.path()), 0);
    EXPECT_EQ(recorder.events, std::vector<int>({100}));
    EXPECT_FALSE(folder_exists(scratch.file("文件夹 甲")));
}

// Entry names that would write outside the destination folder are refused: the unpacking
// ends there with 0, as for an entry that cannot be written.
TEST(UnzipToFolder, RefusesEntriesThatLeadOutOfTheFolder) {
    struct Case {
        const char* archive;
        const char* entry;
        std::vector<std::string> must_not_exist;  // relative to the scratch folder, or absolute
    };
    const Case cases[] = {
        {"hostile-1.zip", "../逃出 1.txt", {"逃出 1.txt"}},
        {"hostile-2.zip", "..\\逃出 2.txt", {"逃出 2.txt"}},
        {"hostile-3.zip", "内/../../逃出 3.txt", {"逃出 3.txt", "目标\\内"}},
        {"hostile-4.zip", "/逃出 4.txt", {"目标\\逃出 4.txt", "C:\\逃出 4.txt"}},
        {"hostile-5.zip", "C:/逃出 5.txt", {"C:\\逃出 5.txt", "目标\\C"}},
        {"hostile-6.zip", "C:逃出 6.txt", {"目标\\C"}},
        {"hostile-7.zip", ".. /逃出 7.txt", {"逃出 7.txt"}},
        {"hostile-8.zip", "内/../", {"目标\\内"}},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch("恶意 名称");
        std::string target = scratch.file("目标");
        Recorder recorder;
        EXPECT_EQ(qz::UnzipToFolder(recorder.component(), fixture(c.archive), target), 0) << c.entry;
        EXPECT_EQ(recorder.events, std::vector<int>({0, 100})) << c.entry;
        EXPECT_TRUE(file_exists(target + "\\先.txt")) << c.entry;
        EXPECT_FALSE(file_exists(target + "\\后.txt")) << c.entry;
        for (const auto& path : c.must_not_exist) {
            std::string full = path.find(':') == 1 ? path : scratch.file(path);
            EXPECT_EQ(GetFileAttributesA(full.c_str()), INVALID_FILE_ATTRIBUTES) << c.entry << ": " << full;
        }
    }
}

// The archive as the installer unpacks it: from the file it wrote and holds open, never
// opened again by its name, which another process could have pointed at another archive
// meanwhile. (The test's hold lets the name be renamed away; the installer's does not.)
TEST(UnzipToFolder, UnpacksTheHeldFileEvenWhenItsNameNowLeadsToAnotherArchive) {
    ScratchFolder scratch("持有 句柄");
    const std::string archive = scratch.file("qZ Audio Driver.temp");
    ASSERT_TRUE(CopyFileA(fixture("tree.zip").c_str(), archive.c_str(), FALSE));
    qz::UniqueHandle held(CreateFileA(archive.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ASSERT_TRUE(MoveFileA(archive.c_str(), scratch.file("moved away").c_str()));
    ASSERT_TRUE(CopyFileA(fixture("no-parent.zip").c_str(), archive.c_str(), FALSE));

    Recorder recorder;
    qz::UnzipFailure failure;
    EXPECT_EQ(qz::UnzipToFolder(recorder.component(), held.get(), scratch.file("目标"), &failure), 1);
    EXPECT_EQ(recorder.events, TreeEvents);
    for (const auto& name : TreeFiles) expect_file_as_in_tree(scratch.file("目标"), name);
    EXPECT_FALSE(file_exists(scratch.file("目标\\a.txt"))) << "the archive now at the name was unpacked";
    EXPECT_EQ(failure.target, "");
    EXPECT_EQ(failure.error, static_cast<DWORD>(ERROR_SUCCESS));
    // The caller's handle is still its own, and still reads the whole archive.
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(held.get(), &size));
    EXPECT_EQ(static_cast<std::size_t>(size.QuadPart), read_file(fixture("tree.zip")).size());

    // Opened by its name, the other archive is what is unpacked: the check above can fail.
    EXPECT_EQ(qz::UnzipToFolder({}, archive, scratch.file("by name")), 0);
    EXPECT_TRUE(file_exists(scratch.file("by name\\a.txt")));
}

TEST(UnzipToFolder, NoHeldArchiveOrNoFolderGivesMinusOne) {
    ScratchFolder scratch("无 句柄");
    qz::UniqueHandle held(CreateFileA(fixture("tree.zip").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    struct Case {
        const char* what;
        HANDLE archive;
        std::string folder;
        std::vector<int> events;
    } cases[] = {
        {"no handle", nullptr, scratch.file("目标"), {0}},
        {"an invalid handle", INVALID_HANDLE_VALUE, scratch.file("目标"), {0}},
        {"no folder", held.get(), "", {}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        EXPECT_EQ(qz::UnzipToFolder(recorder.component(), c.archive, c.folder), -1) << c.what;
        EXPECT_EQ(recorder.events, c.events) << c.what;
    }
    EXPECT_FALSE(folder_exists(scratch.file("目标")));
}

// What stopped an unpacking: the path that could not be written and Windows's error for it,
// which tells the installer whether another program has a file of an earlier installation
// open (the mixer starts at every logon).
TEST(UnzipToFolder, AFailureNamesTheTargetAndTheError) {
    ScratchFolder scratch("失败 原因");
    const std::string busy_folder = scratch.file("占用");
    ASSERT_TRUE(CreateDirectoryA(busy_folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((busy_folder + "\\文件夹 甲").c_str(), nullptr));
    write_file(busy_folder + "\\文件夹 甲\\数据.bin", "held open");
    FixtureProcess holder("hold \"" + busy_folder + "\\文件夹 甲\\数据.bin\"");
    ASSERT_TRUE(holder.in_place());
    const std::string folder_in_place = scratch.file("文件夹 占位");
    ASSERT_TRUE(CreateDirectoryA(folder_in_place.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder_in_place + "\\末尾.txt").c_str(), nullptr));
    write_file(scratch.file("一个文件"), "x");

    struct Case {
        const char* what;
        const char* archive;
        std::string folder;
        std::string target;
        DWORD error;
    } cases[] = {
        {"an entry held open by another program", "tree.zip", busy_folder,
         busy_folder + "\\文件夹 甲\\数据.bin", ERROR_SHARING_VIOLATION},
        {"a folder where a file goes", "tree.zip", folder_in_place, folder_in_place + "\\末尾.txt",
         ERROR_ACCESS_DENIED},
        {"a destination below a file", "tree.zip", scratch.file("一个文件\\目标"), scratch.file("一个文件\\目标"),
         ERROR_PATH_NOT_FOUND},
        {"an entry leading out of the folder", "hostile-1.zip", scratch.file("目标"),
         scratch.file("目标\\../逃出 1.txt"), ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qz::UniqueHandle held(CreateFileA(fixture(c.archive).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        qz::UnzipFailure failure;
        EXPECT_EQ(qz::UnzipToFolder({}, held.get(), c.folder, &failure), 0);
        EXPECT_EQ(failure.target, c.target);
        EXPECT_EQ(failure.error, c.error);
    }
    holder.end();
    EXPECT_EQ(read_file(busy_folder + "\\文件夹 甲\\数据.bin"), bytes_of("held open"));
}

}  // namespace
