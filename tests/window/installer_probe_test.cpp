// What the window's code keeps behind the window: InstallDirectory, the exit routine, the
// window states written from a worker thread, and a close while a worker still runs.
#include "installer_window_driver.h"
#include "link_settings.h"
#include "unit_ids.h"
#include "window_events.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <optional>

using namespace qztest;
namespace ids = qz::unit_ids;

namespace {

// The folder that the record's first line gives as InstallDirectory when the routine began.
std::string window_directory(const std::string& record) {
    const std::string head = "InstallDirectory: ";
    if (record.rfind(head, 0) != 0) return {};
    return record.substr(head.size(), record.find("\r\n") - head.size());
}

std::string probe_arguments(const ScratchFolder& folder, const char* mode = nullptr) {
    return "\"" + folder.file("record.txt") + "\"" + (mode ? std::string(" ") + mode : "");
}

TEST(CentredLeft, TruncatesTowardZero) {
    struct Case {
        int window, button, left;
    } cases[] = {{709, 259, 225}, {710, 259, 225}, {100, 103, -1}, {100, 101, 0}, {259, 259, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(qz::centred_left(c.window, c.button), c.left) << c.window << " " << c.button;
    }
}

// The record also shows that closing the window ran the exit routine, which released the
// two globals that exist before any install click: both are gone once it has run.
// The installation folder is the machine's program-files folder (the 32-bit one on 64-bit
// Windows) followed by "\qZ Project", whatever the ProgramFiles variable says: a user's own
// environment reaches the elevated installer too, and must not choose where it installs. (On
// 64-bit Windows, Wine gives a 32-bit program its own ProgramFiles whatever the parent passes
// on; the 32-bit prefix shows the variable reaching the program.)
TEST(InstallDirectory, IsTheMachinesProgramFilesFolderWhateverTheEnvironmentSays) {
    char machine[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, machine, CSIDL_PROGRAM_FILES, FALSE));
    const std::string expected = std::string(machine) + "\\qZ Project";
    char current[MAX_PATH] = {};
    GetEnvironmentVariableA("ProgramFiles", current, MAX_PATH);
    struct Case {
        const char* what;
        std::optional<std::string> program_files;
    } cases[] = {
        {"as the system sets it", std::string(current)},
        {"unset", std::nullopt},
        {"a folder of the user's", std::string("C:\\users\\Public\\程序文件")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder("probe-install-directory");
        long exit_code = -1;
        {
            ChangedVariable program_files("ProgramFiles", c.program_files);
            InstallerWindow window("qz_installer_probe.exe", probe_arguments(folder));
            ASSERT_TRUE(window.ready());
            exit_code = window.close();
        }
        EXPECT_EQ(exit_code, 0);
        EXPECT_EQ(read_text_file(folder.file("record.txt")),
                  "InstallDirectory: " + expected +
                      "\r\nafter the exit routine: InstallDirectory \"\", registry helper object gone\r\n");
    }
}

TEST(WindowStates, WorkerWritesReachTheWindow) {
    ScratchFolder folder("probe-worker-states");
    InstallerWindow window("qz_installer_probe.exe", probe_arguments(folder, "worker-states"));
    ASSERT_TRUE(window.ready());

    // Busy, as the worker set it.
    ASSERT_TRUE(eventually([&] { return window.progress(ids::ProgressBar) == 42; }));
    EXPECT_TRUE(window.shown(ids::ProgressBar));
    EXPECT_FALSE(window.shown(ids::LicenceView));
    EXPECT_FALSE(window.shown(ids::InstallButton));
    EXPECT_TRUE(window.shown(ids::StatusLine));
    EXPECT_EQ(window.text(ids::StatusLine), "正在安装驱动.....");

    // The licence link still works; the worker waits for it, then makes the window idle.
    window.click_label(ids::LicenceLink);
    ASSERT_TRUE(eventually([&] { return window.shown(ids::InstallButton); }));
    EXPECT_FALSE(window.shown(ids::ProgressBar));
    EXPECT_FALSE(window.shown(ids::StatusLine));
    EXPECT_TRUE(window.shown(ids::LicenceView)) << "idle again leaves the licence view alone";
    EXPECT_EQ(window.text(ids::StatusLine), "正在安装驱动.....") << "a hidden status line keeps its caption";
    EXPECT_EQ(window.progress(ids::ProgressBar), 42) << "a hidden progress bar keeps its position";

    EXPECT_EQ(window.close(), 0);
    // The worker gave its hold back, so the exit routine released the globals.
    std::string record = read_text_file(folder.file("record.txt"));
    EXPECT_NE(record.find("after the exit routine: InstallDirectory \"\", registry helper object gone"),
              std::string::npos) << record;
}

TEST(WindowStates, ClosingWhileAWorkerRunsKeepsWhatItUses) {
    ScratchFolder folder("probe-busy-worker");
    InstallerWindow window("qz_installer_probe.exe", probe_arguments(folder, "busy-worker"));
    ASSERT_TRUE(window.ready());
    ASSERT_TRUE(eventually([&] { return window.text(ids::StatusLine).find("qZ Project") != std::string::npos; }));
    EXPECT_EQ(window.close(), 0);
    // The worker still writes InstallDirectory when the exit routine runs: the routine leaves
    // it and the registry helper object to the end of the process.
    std::string record = read_text_file(folder.file("record.txt"));
    std::string directory = window_directory(record);
    ASSERT_FALSE(directory.empty()) << record;
    EXPECT_NE(record.find("after the exit routine: InstallDirectory \"" + directory +
                          "\", registry helper object kept"),
              std::string::npos)
        << record;
}

// After a successful installation the worker gives its hold on the globals back before it
// asks for the end: the exit routine then releases them, and the program ends with 0.
TEST(WindowStates, TheFinishingEndsTheProgramWithTheGlobalsReleased) {
    ScratchFolder folder("probe-finishing");
    InstallerWindow window("qz_installer_probe.exe", probe_arguments(folder, "finishing"));
    ASSERT_TRUE(window.ready());
    EXPECT_EQ(window.wait(LongWait), 0);
    std::string record = read_text_file(folder.file("record.txt"));
    EXPECT_NE(record.find("after the exit routine: InstallDirectory \"\", registry helper object gone"),
              std::string::npos) << record;
}

// The family's web page is handed to the shell with its scheme. A bare address such as
// "www.example.com" is looked for as a file in the current folder first (the installer's own,
// where a download lands beside whatever else was downloaded), and a program planted there
// under that name would run with the installer's rights. The probe runs from a folder of its
// own, with a copy of the mixer stand-in planted there under the bare address's name (which
// records its start there); the scheme's handler of our own records the page's opening.
TEST(InstallerLinks, TheFinishingOpensTheWebPageByItsSchemeNeverAFileBesideTheInstaller) {
    const std::string page = qz::links::WebPage;
    const std::size_t scheme_end = page.find("://");
    EXPECT_NE(scheme_end, std::string::npos) << page;
    ScratchFolder folder("probe-web-page");
    const std::string installer = folder.file("qz_installer_probe.exe");
    ASSERT_TRUE(CopyFileA(built_program("qz_installer_probe.exe").c_str(), installer.c_str(), FALSE));
    // The address without its scheme and the slash after it: "www.example.com".
    std::string bare = scheme_end == std::string::npos ? page : page.substr(scheme_end + 3);
    if (!bare.empty() && bare.back() == '/') bare.pop_back();
    ASSERT_TRUE(CopyFileA(built_program("qzmixer.exe").c_str(), folder.file(bare).c_str(), FALSE));
    const std::string planted_record = folder.file("qzmixer-commands.log");
    SchemeHandler handler(page);
    ASSERT_TRUE(handler.registered());
    const std::string opened = folder.file("opened.txt");
    ChangedVariable record_file("QZ_RECORD_FILE", opened);

    InstallerWindow window(installer, probe_arguments(folder, "finishing"));
    ASSERT_TRUE(window.ready());
    EXPECT_EQ(window.wait(LongWait), 0);
    // Whichever of the two the shell started writes its record when it comes.
    ASSERT_TRUE(eventually([&] {
        return read_text_file(opened).find("show: ") != std::string::npos || file_exists(planted_record);
    })) << "neither the handler nor the planted program ran";
    EXPECT_FALSE(file_exists(planted_record)) << read_text_file(planted_record);
    EXPECT_NE(read_text_file(opened).find(" record \"" + page + "\"\r\n"), std::string::npos)
        << read_text_file(opened);
    const std::string record = read_text_file(folder.file("record.txt"));
    EXPECT_NE(record.find("ShellExecuteA verb=none file=\"" + page + "\" parameters=none folder=\"\" show=1\r\n"),
              std::string::npos)
        << record;
}

// The two small buttons' calls to the shell, as the program makes them: the contact link with
// the verb "open" and a hidden window, the shop address with no verb (its default) and a
// normal window; no parameters, an empty working folder.
TEST(InstallerLinks, ContactOpenedWithOpenShopWithTheDefaultVerb) {
    // Handlers of our own, so that the shell opens nothing of the machine's.
    SchemeHandler contact(qz::links::ContactLink);
    SchemeHandler shop(qz::links::ShopAddress);
    ScratchFolder folder("probe-links");
    InstallerWindow window("qz_installer_probe.exe", probe_arguments(folder));
    ASSERT_TRUE(window.ready());
    // A click's handler runs inside the click, which returns when the handler has.
    window.click_button(ids::ContactButton);
    window.click_button(ids::ShopButton);
    EXPECT_EQ(window.close(), 0);
    std::string record = read_text_file(folder.file("record.txt"));
    std::string calls;
    for (std::size_t start = 0, end; (end = record.find("\r\n", start)) != std::string::npos; start = end + 2) {
        if (record.compare(start, 13, "ShellExecuteA") == 0) calls += record.substr(start, end + 2 - start);
    }
    EXPECT_EQ(calls, std::string("ShellExecuteA verb=\"open\" file=\"") + qz::links::ContactLink +
                         "\" parameters=none folder=\"\" show=0\r\n"
                         "ShellExecuteA verb=none file=\"" + qz::links::ShopAddress +
                         "\" parameters=none folder=\"\" show=1\r\n")
        << record;
}

}  // namespace
