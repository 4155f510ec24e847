// The common ground of the end-to-end cases: a test machine of their own (a private prefix,
// the desktop pointed at a folder of the test's own, message boxes that close without a
// window manager), where an installation lands, and the waits and checks that the cases
// share.
#pragma once

#include "command_processor_rule.h"
#include "installation_checks.h"
#include "installer_run.h"
#include "installer_window_driver.h"
#include "pci_fixture.h"
#include "unit_ids.h"
#include "window_recorder.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

using namespace qztest;
namespace ids = qz::unit_ids;

// The captions of one install click up to the driver step, in order.
const std::vector<std::string> InstallCaptions = {"正在解压文件.....", "正在注册插件.....", "正在关联文件.....",
                                                  "正在安装ASIO.....", "正在安装配置文件.....", "正在安装驱动....."};

// The captions of a successful installation, in order.
inline std::vector<std::string> success_captions(const std::string& layout_caption) {
    std::vector<std::string> captions = InstallCaptions;
    captions.push_back("正在识别型号.....");
    captions.push_back(layout_caption);
    return captions;
}

// The worker's first caption follows the run-time redistributable's start at once: the
// installer waits at most a second for the new process to be ready for input. A bound far
// above that, for a busy machine; an installer that waited for the held setup would never
// get there.
constexpr DWORD RegistrationsAfterRuntimeStartMs = 60000;

// The system's command processor and the ASIO registration tool as the installer names them:
// by the full path of the system folder (C:\windows\system32 in both prefixes, for the 64-bit
// tools too: with WOW64 redirection off the same path names them), in quotes.
const std::string CommandProcessorProgram = "\"C:\\windows\\system32\\cmd.exe\"";
const std::string RegistrationToolProgram = "\"C:\\windows\\system32\\regsvr32.exe\"";

// A copy of the installer started with its window, and a recorder in the window's thread.
struct RecordedInstaller {
    RecordedInstaller() : window(copy.program()), recorder(window.ready() ? window.form() : nullptr) {}
    // The window came up and the recorder is attached to it.
    bool ready() const { return window.ready() && recorder.attached(); }

    InstallerCopy copy;
    InstallerWindow window;
    WindowRecorder recorder;
};

inline std::string artefact(const std::string& name) {
    return artefact_folder() + "\\" + name + "-" + harness_arch() + ".bmp";
}

// Each case runs in a prefix of its own; its desktop is pointed at a fresh folder of the case's
// own, and message boxes close without a window manager.
class InstallerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        write_text(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", "Managed", "N");
        set_user_folder("Desktop", desktop_.path());
        places_ = places_of_this_machine();
        ASSERT_EQ(places_.desktop, desktop_.path());
        // The machine's program-files folder as the prefix makes it: the x86 one for a 32-bit
        // program on 64-bit Windows.
        ASSERT_EQ(places_.install, running_on_64bit_windows() ? "C:\\Program Files (x86)\\qZ Project"
                                                              : "C:\\Program Files\\qZ Project");
    }
    void TearDown() override {
        SetEnvironmentVariableA("QZ_RECORD_FILE", nullptr);
        CoUninitialize();
    }

    // Points one of the user's shell folders at `path`, in both places the shell keeps it: the
    // user's own setting and the shell's copy of the folder it found.
    static bool point_user_folder(const std::string& name, const std::string& path) {
        return set_user_folder(name, path) &&
               write_text(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          name, path);
    }

    // Points the application-data folder elsewhere (this prefix is the test's own).
    void use_app_data_folder(const std::string& folder) {
        CreateDirectoryA(folder.substr(0, folder.find_last_of('\\')).c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        set_user_folder("AppData", folder);
        places_ = places_of_this_machine();
    }

    // Gives web addresses a handler of our own that records how it was started (the test
    // child's "record" mode), so that the opening of the family's web page can be seen.
    std::string record_web_pages() {
        const std::string key = "http\\shell\\open\\command";
        const std::string command = quoted_program("qz_test_child.exe") + " record \"%1\"";
        write_text(HKEY_CLASSES_ROOT, key, "", command);
        std::string record = records_.file("web-page.txt");
        SetEnvironmentVariableA("QZ_RECORD_FILE", record.c_str());
        return record;
    }

    // Waits until the worker's first caption has been set: the window's thread has returned
    // from the install click (the worker starts last) and the worker runs.
    static bool wait_for_worker(const WindowRecorder& recorder) {
        return recorder.wait_for_text(ids::StatusLine, "正在注册插件.....", InstallationTimeoutMs);
    }

    // Where the last install click set its first caption (events.size(): no click yet).
    static std::size_t last_click(const std::vector<WindowEvent>& events) {
        const std::string unpacking = "正在解压文件.....";
        std::size_t last = events.size();
        for (std::size_t at = find_event(events, WindowEvent::TextSet, ids::StatusLine, &unpacking);
             at < events.size(); at = find_event(events, WindowEvent::TextSet, ids::StatusLine, &unpacking, at + 1)) {
            last = at;
        }
        return last;
    }

    // Clicks the install button and answers the message box that ends the click (or the
    // driver step); `while_open`, when given, looks at the machine first, while the box is still
    // open and the installation has not ended.
    MessageBoxSeen install(const InstallerWindow& window, const std::function<void()>& while_open = nullptr) {
        post_click(window, ids::InstallButton);
        if (while_open) {
            const HWND box = wait_for_message_box(window, InstallationTimeoutMs);
            EXPECT_NE(box, nullptr) << "no message box";
            if (box) while_open();
        }
        return answer_message_box(window, InstallationTimeoutMs);
    }

    // Clicks the install button on a machine whose one card is `card` and expects success: the
    // completion message, with no icon, names the description that the card carries now, and
    // the program ends with 0. Gives that description.
    std::string install_successfully(InstallerWindow& window, const char* card = "emu10k1") {
        MessageBoxSeen seen = install(window);
        const std::string description = pci_device_description(pci_card(card)->instance_id);
        EXPECT_EQ(seen.text, "安装完成：" + description + " 祝你使用愉快");
        EXPECT_FALSE(seen.error_icon);
        EXPECT_EQ(window.wait(120000), 0) << "exit code";
        return description;
    }

    void expect_busy(const InstallerWindow& window) {
        EXPECT_FALSE(window.shown(ids::InstallButton));
        EXPECT_TRUE(window.shown(ids::StatusLine));
        EXPECT_TRUE(window.shown(ids::ProgressBar));
        EXPECT_FALSE(window.shown(ids::LicenceView));
        EXPECT_EQ(window.progress(ids::ProgressBar), 100);
    }
    // Waits for the return to the idle state after the last install click (the install button
    // shown, the status line and the progress bar hidden) and checks what the units keep: the
    // last caption, and the progress bar's last position (not looked at when negative).
    void expect_idle_again(const InstallerWindow& window, const WindowRecorder& recorder,
                           const std::string& kept_caption = "正在安装驱动.....", int kept_position = 100) {
        EXPECT_TRUE(recorder.wait_until(
            [&](const std::vector<WindowEvent>& events) {
                const std::size_t click = last_click(events);
                return click < events.size() &&
                       find_event(events, WindowEvent::Shown, ids::InstallButton, nullptr, click) < events.size() &&
                       find_event(events, WindowEvent::Hidden, ids::StatusLine, nullptr, click) < events.size() &&
                       find_event(events, WindowEvent::Hidden, ids::ProgressBar, nullptr, click) < events.size();
            },
            30000))
            << describe(recorder.events());
        EXPECT_TRUE(window.shown(ids::InstallButton));
        EXPECT_FALSE(window.shown(ids::StatusLine));
        EXPECT_FALSE(window.shown(ids::ProgressBar));
        EXPECT_EQ(window.text(ids::StatusLine), kept_caption) << "a hidden status line keeps its caption";
        if (kept_position >= 0) {
            EXPECT_EQ(window.progress(ids::ProgressBar), kept_position) << "a hidden progress bar keeps its position";
        }
    }
    // Everything the click and the registration steps write, whatever the driver step did, and
    // the run-time redistributable run.
    void expect_everything_written(int installations = 1, const std::vector<std::string>& extra_files = {}) {
        expect_installation_folder(places_, extra_files);
        expect_temporary_files(places_);
        expect_uninstall_entry(places_);
        expect_shortcuts_and_desktop_copies(places_);
        expect_registrations(places_, installations);
        expect_runtime_installed();
    }
    // The private folder named by the command lines that the installer has started so far.
    static std::string private_folder_so_far(const WindowRecorder& recorder) {
        return private_folder_named(started_command_lines(recorder.events()));
    }
    // The run-time redistributable's start from the private folder (quoted: a folder with
    // blanks would otherwise make Windows try its first word first).
    static std::string runtime_command(const std::string& private_folder) {
        return "\"" + private_folder + "\\" + RuntimeFile + "\" /q";
    }
    // The command lines that an installer process started, in order: the run-time
    // redistributable (when `runtime_started`), the ASIO registrations, then the device console
    // tool's runs (its paths quoted, so that a folder with blanks works), then `tail`. The tool
    // and the driver package lie in `private_folder`. Every command goes through the system's
    // command processor with /d (no AutoRun command of the user's runs first) and in one outer
    // pair of quotes, the pair that cmd strips (cmd /?), so that the paths keep theirs.
    std::vector<std::string> expected_commands(const std::string& private_folder,
                                               const std::vector<std::string>& tool_runs,
                                               const std::vector<std::string>& tail, bool runtime_started = true) const {
        std::vector<std::string> lines;
        if (runtime_started) lines.push_back(runtime_command(private_folder));
        const std::string cmd = CommandProcessorProgram + " /d /c ";
        lines.push_back(cmd + "\"" + RegistrationToolProgram + " /S \"" + places_.install + "\\qzasio.dll\"\"");
        if (running_on_64bit_windows()) {
            lines.push_back(cmd + "\"" + RegistrationToolProgram + " /S \"" + places_.install + "\\64\\qzasio.dll\"\"");
        }
        const std::string tool = "\"" + private_folder + "\\devcon.exe\"";
        for (const std::string& run : tool_runs) {
            if (run == "rescan") {
                lines.push_back(cmd + "\"" + tool + " rescan\"");
            } else {
                lines.push_back(cmd + "\"" + tool + " update \"" + private_folder + "\\qz.inf\" \"" + run + "\"\"");
            }
        }
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    }
    std::string settings_file(const char* file) const { return places_.install + "\\基础效果\\" + file; }
    // The mixer, started by its full path with no arguments.
    std::string mixer_command() const { return "\"" + places_.install + "\\qzmixer.exe\""; }
    // The settings file, started with the command that the installation registered for its
    // type (the mixer by its full path, the file in quotes for "%1").
    std::string settings_command(const char* file) const {
        return mixer_command() + " --shell --load-settings \"" + settings_file(file) + "\"";
    }
    // The finishing's starts, in order: the mixer, then the settings file.
    std::vector<std::string> finishing_commands(const char* file) const {
        return {mixer_command(), settings_command(file)};
    }
    // The settings file's command line is the registered command of its type's default verb
    // (read back from the machine's classes) for that file, and names the installed mixer and
    // the installed settings file.
    void expect_settings_file_started_as_registered(const std::string& command_line, const char* file) const {
        const std::string verb = "SOFTWARE\\Classes\\qZSettings\\shell\\Restore\\command";
        std::string registered = text_value(HKEY_LOCAL_MACHINE, verb, "");
        const std::size_t argument = registered.find("%1");
        ASSERT_NE(argument, std::string::npos) << registered;
        registered.replace(argument, 2, "\"" + settings_file(file) + "\"");
        EXPECT_EQ(command_line, registered);
        EXPECT_EQ(first_word(command_line), places_.install + "\\qzmixer.exe") << command_line;
        EXPECT_TRUE(file_exists(first_word(command_line))) << command_line;
        EXPECT_TRUE(file_exists(settings_file(file))) << command_line;
    }
    // Every command processor line skips the user's AutoRun command (/d before /c: Windows'
    // cmd runs that command before every /c command otherwise; Wine's has none) and runs, after
    // cmd's quote rule, a program named by its full path in quotes.
    static void expect_command_processor_lines_skip_autorun(const std::vector<std::string>& lines) {
        std::size_t seen = 0;
        for (const std::string& line : lines) {
            if (line.rfind(CommandProcessorProgram + " ", 0) != 0) continue;
            ++seen;
            EXPECT_EQ(command_processor_switches(line), std::vector<std::string>{"/d"}) << line;
            const std::string command = command_run_by(line);
            EXPECT_TRUE(!command.empty() && command.front() == '"' && first_word(command).find('\\') != std::string::npos)
                << line << " runs " << command;
        }
        EXPECT_GT(seen, 0u) << "no command processor line";
    }

    ScratchFolder desktop_{"e2e-desktop"};
    ScratchFolder records_{"e2e-records"};
    Places places_;
};

}  // namespace e2e
