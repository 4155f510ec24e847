// What the window's code keeps behind the window: InstallDirectory, the exit routine, the
// window states written from a worker thread, and a close while a worker still runs.
#include "installer_window_driver.h"
#include "unit_ids.h"
#include "window_events.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qztest;
namespace ids = qz::unit_ids;

namespace {

std::string record_text(const std::string& path) {
    Bytes bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// Sets an environment variable of this process (inherited by the programs it starts) and
// puts the earlier value back at the end.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        char buffer[32767];
        DWORD length = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
        if (length > 0 && length < sizeof(buffer)) earlier_ = std::string(buffer, length);
        SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
    }
    ~ScopedVariable() { SetEnvironmentVariableA(name_, earlier_ ? earlier_->c_str() : nullptr); }
    const std::optional<std::string>& earlier() const { return earlier_; }

private:
    const char* name_;
    std::optional<std::string> earlier_;
};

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
// two globals that exist before any install click.
TEST(InstallDirectory, IsProgramFilesFollowedByTheFolderName) {
    char current[MAX_PATH] = {};
    GetEnvironmentVariableA("ProgramFiles", current, MAX_PATH);
    ASSERT_NE(current[0], '\0') << "the prefix sets ProgramFiles";
    // 64-bit Windows sets ProgramFiles of a 32-bit program itself, to its x86 program-files
    // folder, whatever the parent passed on.
    bool system_sets_it = running_on_64bit_windows();
    std::string system_value = std::string(current) + "\\qZ Project";
    struct Case {
        const char* what;
        std::optional<std::string> program_files;
        std::string expected;
    } cases[] = {
        {"as the system sets it", std::string(current), system_value},
        {"unset: a folder at the root of the current drive", std::nullopt,
         system_sets_it ? system_value : "\\qZ Project"},
        {"a GBK folder", std::string("D:\\程序文件"),
         system_sets_it ? system_value : "D:\\程序文件\\qZ Project"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder("probe-install-directory");
        long exit_code = -1;
        {
            ScopedVariable program_files("ProgramFiles", c.program_files);
            InstallerWindow window("qz_installer_probe.exe", probe_arguments(folder));
            ASSERT_TRUE(window.ready());
            exit_code = window.close();
        }
        EXPECT_EQ(exit_code, 0);
        EXPECT_EQ(record_text(folder.file("record.txt")),
                  "InstallDirectory: " + c.expected +
                      "\r\nexit routine: released InstallDirectory"
                      "\r\nexit routine: released the registry helper object\r\n");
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
    EXPECT_NE(record_text(folder.file("record.txt")).find("exit routine: released InstallDirectory"),
              std::string::npos);
}

TEST(WindowStates, ClosingWhileAWorkerRunsKeepsWhatItUses) {
    ScratchFolder folder("probe-busy-worker");
    InstallerWindow window("qz_installer_probe.exe", probe_arguments(folder, "busy-worker"));
    ASSERT_TRUE(window.ready());
    ASSERT_TRUE(eventually([&] { return window.text(ids::StatusLine).find("qZ Project") != std::string::npos; }));
    EXPECT_EQ(window.close(), 0);
    std::string record = record_text(folder.file("record.txt"));
    EXPECT_NE(record.find("exit routine: kept for worker"), std::string::npos) << record;
    EXPECT_EQ(record.find("released"), std::string::npos) << record;
}

}  // namespace
