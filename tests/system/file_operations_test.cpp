// Special folders, file writes and copies, folders, shell links and the shell.
#include "system_operations.h"
#include "shell_link_reader.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>

using namespace qztest;

namespace {

// Three and Five are used as blocks in this order throughout, so their bytes read back as 1
// through 8 when both are written.
const std::uint8_t Three[] = {1, 2, 3};
const std::uint8_t Five[] = {4, 5, 6, 7, 8};

// The temporary folder must match GetTempPathA exactly; the other folders are checked only for
// their form and that they exist.
TEST(SpecialFolderPath, EndsInExactlyOneBackslash) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    EXPECT_EQ(qz::special_folder_path(qz::SpecialFolder::Temp), temp);
    for (auto folder : {qz::SpecialFolder::Desktop, qz::SpecialFolder::Programs,
                        qz::SpecialFolder::Temp}) {
        std::string path = qz::special_folder_path(folder);
        // At least four characters keeps the index into the second-to-last character valid and
        // rules out a bare drive root such as "C:\" (three characters).
        ASSERT_GE(path.size(), 4u) << static_cast<int>(folder);
        EXPECT_EQ(path.back(), '\\') << path;
        EXPECT_NE(path[path.size() - 2], '\\') << path;
        // The backslash is cut off before the check, so the folder itself is looked up, not a path
        // inside it.
        EXPECT_TRUE(folder_exists(path.substr(0, path.size() - 1))) << path;
    }
}

// The older content is longer than the eight bytes written, so an exact match shows the file was
// cut to the new length, and the empty block in the middle adds nothing.
TEST(WriteBytesToFile, WritesBlocksInOrderAndReplaces) {
    ScratchFolder folder("write-bytes");
    std::string file = folder.file("blocks.bin");
    write_file(file, "an older and longer content");
    ASSERT_TRUE(qz::write_bytes_to_file(file, {qz::ByteBlock(Three), qz::ByteBlock(), qz::ByteBlock(Five)}));
    EXPECT_EQ(read_file(file), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Three ways to fail: an empty name, a parent folder that is missing, and a file opened with share
// mode zero, which lets nobody else open it.
TEST(WriteBytesToFile, Failures) {
    ScratchFolder folder("write-bytes-fail");
    EXPECT_FALSE(qz::write_bytes_to_file("", {qz::ByteBlock(Three)}));
    EXPECT_FALSE(qz::write_bytes_to_file(folder.file("missing\\x.bin"), {qz::ByteBlock(Three)}));
    std::string held = folder.file("held.bin");
    write_file(held, "kept");
    qz::UniqueHandle holder(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(qz::write_bytes_to_file(held, {qz::ByteBlock(Three)}));
    // The holder is released first because read_file could not open the file either while the
    // share-zero handle is open.
    holder.reset();
    EXPECT_EQ(read_file(held), bytes_of("kept"));
}

// The program writes into folders that other users' processes can write: whatever stands at
// the name must not redirect the write.
TEST(WriteBytesToFile, NeverWritesThroughWhatStandsAtTheName) {
    // The hard link makes the name and the protected file one file; a write that opened the name
    // in place would change both.
    ScratchFolder folder("write-bytes-link");
    const std::string protected_file = folder.file("protected.txt");
    write_file(protected_file, "protected");
    const std::string name = folder.file("qZ Audio Driver.temp");
    ASSERT_TRUE(CreateHardLinkA(name.c_str(), protected_file.c_str(), nullptr));
    ASSERT_EQ(read_file(name), bytes_of("protected")) << "the link leads to the protected file";

    // After the write the name reads 1, 2, 3 while the protected file keeps its text, so the name
    // now refers to a file of its own.
    EXPECT_TRUE(qz::write_bytes_to_file(name, {qz::ByteBlock(Three)}));
    EXPECT_EQ(read_file(protected_file), bytes_of("protected"));
    EXPECT_EQ(read_file(name), (Bytes{1, 2, 3}));

    // A folder at the name is not cleared: the write fails.
    const std::string folder_name = folder.file("a folder");
    // A folder created at the target name must still exist after the write fails.
    ASSERT_TRUE(CreateDirectoryA(folder_name.c_str(), nullptr));
    EXPECT_FALSE(qz::write_bytes_to_file(folder_name, {qz::ByteBlock(Three)}));
    EXPECT_TRUE(folder_exists(folder_name));
}

// The fixture child holds the file open; in_place is asserted first so the write runs only while
// the hold is in effect.
TEST(WriteBytesToFile, AFileHeldOpenByAnotherProgramIsNotReplaced) {
    ScratchFolder folder("write-bytes-held");
    const std::string planted = folder.file("planted.bin");
    write_file(planted, "planted");
    FixtureProcess holder("hold \"" + planted + "\"");
    ASSERT_TRUE(holder.in_place());
    EXPECT_FALSE(qz::write_bytes_to_file(planted, {qz::ByteBlock(Three)}));
    EXPECT_EQ(read_file(planted), bytes_of("planted"));
}

TEST(HoldFileWithBytes, KeepsOnlyTheProgramsOwnBytesAndLocksThemIn) {
    ScratchFolder folder("hold-file");
    const std::string file = folder.file("own.bin");
    {
        // The handle returned keeps the file locked until it closes at the end of this block.
        qz::UniqueHandle held = qz::write_and_hold_file(file, {qz::ByteBlock(Three), qz::ByteBlock(Five)});
        ASSERT_TRUE(held);
        EXPECT_EQ(read_file(file), (Bytes{1, 2, 3, 4, 5, 6, 7, 8})) << "readers still read it";
        // Nobody can change, replace, rename or delete it while it is held.
        write_file(folder.file("other.bin"), "someone else's");
        EXPECT_FALSE(CopyFileA(folder.file("other.bin").c_str(), file.c_str(), FALSE));
        EXPECT_FALSE(DeleteFileA(file.c_str()));
        EXPECT_FALSE(MoveFileA(file.c_str(), folder.file("moved.bin").c_str()));
        // Even with read and write sharing offered, the open for writing must fail while the file
        // is held.
        qz::UniqueHandle writer(CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        EXPECT_EQ(writer.get(), INVALID_HANDLE_VALUE);
        writer.reset();
        EXPECT_EQ(read_file(file), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    // The file is deleted here, so each write_file below makes it anew.
    EXPECT_TRUE(DeleteFileA(file.c_str())) << "let go when the hold ends";

    // Other bytes, fewer or more of them, a folder, or a file someone holds open for writing.
    struct Case {
        const char* name;
        const char* content;
    };
    // Each content differs from Three in one byte or in its length, so the check must compare both
    // the bytes and the size.
    for (const Case& c : {Case{"same size, other bytes", "\x01\x02\x04"}, Case{"shorter", "\x01\x02"},
                          Case{"longer", "\x01\x02\x03\x04"}}) {
        write_file(file, c.content);
        EXPECT_FALSE(qz::hold_file_with_bytes(file, {qz::ByteBlock(Three)})) << c.name;
    }
    write_file(file, "\x01\x02\x03");
    EXPECT_TRUE(qz::hold_file_with_bytes(file, {qz::ByteBlock(Three)})) << "the check can pass";
    // This writer must open, which shows the passing check above kept no hold on the file past its
    // own expression.
    qz::UniqueHandle writer(CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    // The bytes still match, but an open writer could change them later, so the check must fail.
    EXPECT_FALSE(qz::hold_file_with_bytes(file, {qz::ByteBlock(Three)})) << "a writer could still change it";
    writer.reset();
    // An empty block list is used for a folder and for a missing name; both fail before any bytes
    // are compared.
    EXPECT_FALSE(qz::hold_file_with_bytes(folder.path(), {})) << "a folder";
    EXPECT_FALSE(qz::hold_file_with_bytes(folder.file("missing"), {})) << "a missing file";
}

TEST(CopyFile, ReplacesAnExistingDestination) {
    ScratchFolder folder("copy-file");
    write_file(folder.file("source"), "new content");
    write_file(folder.file("destination"), "old");
    EXPECT_TRUE(qz::copy_file(folder.file("source"), folder.file("destination")));
    EXPECT_EQ(read_file(folder.file("destination")), bytes_of("new content"));
    // Copying from a missing source fails without leaving a destination file behind.
    EXPECT_FALSE(qz::copy_file(folder.file("absent"), folder.file("other")));
    EXPECT_FALSE(file_exists(folder.file("other")));
}

// The destination lies in a folder of the user's (the desktop): a hard link that someone put
// at its name leads to a file elsewhere, which the user may not write but the installer may.
// The copy goes into a new file; the linked file keeps its bytes.
TEST(CopyFile, NeverCopiesThroughAHardLinkAtTheDestinationsName) {
    // As with the write test, the destination name is a hard link to a protected file, and the
    // copy must not write through it. The non-ASCII name also runs the narrow path through a name
    // outside ASCII.
    ScratchFolder folder("copy-file-link");
    ASSERT_TRUE(CreateDirectoryA(folder.file("protected").c_str(), nullptr));
    const std::string protected_file = folder.file("protected\\system.ini");
    write_file(protected_file, "protected");
    const std::string destination = folder.file("效果下载.url");
    ASSERT_TRUE(CreateHardLinkA(destination.c_str(), protected_file.c_str(), nullptr));
    ASSERT_EQ(read_file(destination), bytes_of("protected")) << "the link leads to the protected file";
    write_file(folder.file("source.url"), "[InternetShortcut]\r\nURL=http://example.invalid/\r\n");

    EXPECT_TRUE(qz::copy_file(folder.file("source.url"), destination));
    EXPECT_EQ(read_file(protected_file), bytes_of("protected"));
    EXPECT_EQ(read_file(destination), read_file(folder.file("source.url")));
    // A new file: changing it leaves the other alone.
    write_file(destination, "changed");
    EXPECT_EQ(read_file(protected_file), bytes_of("protected"));
}

// Only one level is made: a folder that already exists fails, and a missing parent fails without
// being created.
TEST(CreateDirectory, OneNewFolderWhoseParentExists) {
    ScratchFolder folder("create-directory");
    EXPECT_TRUE(qz::create_directory(folder.file("基础效果")));
    EXPECT_TRUE(folder_exists(folder.file("基础效果")));
    EXPECT_FALSE(qz::create_directory(folder.file("基础效果")));
    EXPECT_FALSE(qz::create_directory(folder.file("missing\\child")));
    EXPECT_FALSE(folder_exists(folder.file("missing")));
}

// COM is set up before each test and closed after it, because the shortcut code and
// link_saved_by_the_shell create shell link objects.
class CreateShortcut : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

// The first name gets ".lnk" added, and the second already ends in it. The third name's only full
// stops lie in its folder, and it is still saved without ".lnk", as the later check confirms.
TEST_F(CreateShortcut, LinkExtensionOnlyWhenTheNameHasNoFullStop) {
    ScratchFolder folder("shortcut");
    std::string target = built_program("qz_test_child.exe");
    ASSERT_TRUE(qz::create_directory(folder.file("dir.with.dots")));
    struct Case {
        std::string given;
        std::string saved;
    } cases[] = {
        {folder.file("混音台"), folder.file("混音台.lnk")},
        {folder.file("mixer.lnk"), folder.file("mixer.lnk")},
        {folder.file("dir.with.dots\\plain"), folder.file("dir.with.dots\\plain")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qz::create_shortcut(c.given, target, qz::Text("qZ mixer"))) << c.given;
        ASSERT_TRUE(file_exists(c.saved)) << c.saved;
        // The description given appears in the second field; no arguments are passed here, so the
        // third field is empty.
        EXPECT_EQ(read_shell_link(c.saved), (qztest::ShellLink{target, "qZ mixer", "", "", SW_SHOW})) << c.saved;
    }
    EXPECT_FALSE(file_exists(folder.file("dir.with.dots\\plain.lnk")));
    EXPECT_FALSE(qz::create_shortcut(folder.file("missing\\x.lnk"), target));
}

// The bytes that IPersistFile::Save writes for a link with what create_shortcut sets.
Bytes link_saved_by_the_shell(const std::string& file, const std::string& target, const std::string& description,
                              const std::string& arguments) {
    // The link is built through the shell's own object, with the same settings as create_shortcut,
    // so its saved bytes can serve as the expected ones.
    qz::ComPtr<IShellLinkA> link;
    qz::ComPtr<IPersistFile> saver;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, saver.put_void()))) {
        return {};
    }
    link->SetPath(target.c_str());
    link->SetShowCmd(SW_SHOW);
    link->SetDescription(description.c_str());
    link->SetArguments(arguments.c_str());
    // The first call, with no buffer, returns the length including the terminating zero, so the
    // wide string has room for it in the second call.
    const int length = MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide.data(), length);
    // Any COM failure returns an empty result, and the test asserts against that, so a comparison
    // of two empty results cannot pass.
    if (FAILED(saver->Save(wide.c_str(), TRUE))) return {};
    return read_file(file);
}

// A shortcut goes to the desktop or the start menu, the user's to write: a hard link at its
// name must not send the link's bytes into the file it leads to. What is written is the same
// link as the shell's own save to a file writes, byte for byte.
TEST_F(CreateShortcut, NeverWritesThroughAHardLinkAtItsNameAndSavesWhatTheShellSaves) {
    ScratchFolder folder("shortcut-link");
    ASSERT_TRUE(CreateDirectoryA(folder.file("protected").c_str(), nullptr));
    const std::string protected_file = folder.file("protected\\boot.ini");
    write_file(protected_file, "protected");
    const std::string shortcut = folder.file("qzmixer.lnk");
    ASSERT_TRUE(CreateHardLinkA(shortcut.c_str(), protected_file.c_str(), nullptr)) << GetLastError();
    const std::string target = built_program("qz_test_child.exe");

    // The name already ends in ".lnk", so nothing is added and the hard link's name is the one
    // written.
    ASSERT_TRUE(qz::create_shortcut(shortcut, target, qz::Text("qZ 混音台"), qz::Text("/start")));
    EXPECT_EQ(read_file(protected_file), bytes_of("protected"));
    EXPECT_EQ(read_shell_link(shortcut), (qztest::ShellLink{target, "qZ 混音台", "/start", "", SW_SHOW}));
    const Bytes expected = link_saved_by_the_shell(folder.file("saved by the shell.lnk"), target, "qZ 混音台", "/start");
    ASSERT_FALSE(expected.empty());
    // The whole file must equal the shell's own save to another name, byte for byte, not just the
    // fields read_shell_link decodes.
    EXPECT_EQ(read_file(shortcut), expected);
    write_file(shortcut, "changed");
    EXPECT_EQ(read_file(protected_file), bytes_of("protected")) << "a new file, not the linked one";
}

TEST(ShellExecute, OpensAProgramWithTheOpenVerbAndTheDefaultVerb) {
    ScratchFolder folder("shell-execute");
    std::string child = built_program("qz_test_child.exe");
    struct Case {
        const char* what;
        std::optional<int> operation;
        std::optional<qz::ShowMode> show;
        const char* show_line;  // SW_SHOWNORMAL 1, SW_HIDE 0
    } cases[] = {
        {"open", qz::ShellOperationOpen, std::nullopt, "show: 1"},
        {"default", std::nullopt, qz::ShowMode::Hidden, "show: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each start records into a file of its own; the child writes its show line last.
        std::string record = folder.file(std::string(c.what) + ".txt");
        // The child inherits the variable when it starts; clearing it right after keeps later
        // children from recording.
        SetEnvironmentVariableA("QZ_RECORD_FILE", record.c_str());
        qz::shell_execute(c.operation, child, qz::Text(std::string("record ") + c.what), std::nullopt, c.show);
        SetEnvironmentVariableA("QZ_RECORD_FILE", nullptr);
        auto text = [&] { return read_text_file(record); };
        // The show line comes last, so once it appears the record is complete and the other lines
        // can be checked.
        EXPECT_TRUE(eventually([&] { return text().find("show: ") != std::string::npos; })) << text();
        // The leading space and the line ending make the arguments match only as the end of a
        // line, not inside a longer text.
        EXPECT_NE(text().find(std::string(" record ") + c.what + "\r\n"), std::string::npos) << text();
        EXPECT_NE(text().find(std::string(c.show_line) + "\r\n"), std::string::npos) << text();
    }
}

}  // namespace
