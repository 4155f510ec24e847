// End-to-end runs of the real installer, qZ-Audio-driver.exe of the build, under Wine: a
// user's clicks on its window on test machines with fixture PCI cards, its message boxes read
// and closed, then the state it left checked: files, registry, shortcuts, what the stand-in
// programs recorded, and the exit code. What happens to the window's units (texts set, units
// shown and hidden, progress positions) and the installer's calls that start programs are
// recorded inside the installer, in order and with the time, by the window recorder's hook,
// so the order and the pauses of the steps are checked on one clock.
//
// Real: the installer, Wine's registry, file system, shell links, SetupAPI, regsvr32 and Wine's
// command processor. Stand-ins of this project: the payload's programs (the mixer records each
// start in qzmixer-commands.log beside itself, the ASIO library records its registration under
// HKCU\Software\qZTest\asio), the run-time redistributable (records its product key), the
// device console tool and driver package, and the PCI cards. The command lines are those of
// the installer's own CreateProcessA calls, as the window recorder saw them; what Windows' cmd
// does with the command lines it is given (its quote rule, its AutoRun command, which Wine's
// cmd does not have) is judged by command_processor_rule.h.
#include "installer_e2e_fixture.h"
#include "link_settings.h"
#include "pci_fixture.h"
#include "run_timeline.h"

#include <algorithm>

using namespace e2e;

namespace {

TEST_F(InstallerEndToEnd, UntickedBoxShowsTheLicenceAndWritesNothing) {
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    window.click_button(ids::AgreementBox);
    ASSERT_EQ(window.ticked(ids::AgreementBox), BST_UNCHECKED);
    // Sent, not posted: the click handler has returned when this returns.
    window.click_button(ids::InstallButton);
    EXPECT_TRUE(window.shown(ids::LicenceView));
    EXPECT_TRUE(window.shown(ids::InstallButton));
    EXPECT_FALSE(window.shown(ids::StatusLine));
    EXPECT_FALSE(window.shown(ids::ProgressBar));
    // The handler showed the licence view and changed nothing else. Everything an install
    // writes comes after the busy state's caption, on the window's thread inside the handler
    // or on the worker that the handler starts last: with no caption set, nothing can be
    // written later either, so the checks below need no wait.
    const std::vector<WindowEvent> events = recorder.events();
    ASSERT_EQ(events.size(), 1u) << describe(events);
    EXPECT_EQ(events[0].kind, WindowEvent::Shown);
    EXPECT_EQ(events[0].control_id, ids::LicenceView);
    EXPECT_FALSE(folder_exists(places_.install));
    EXPECT_FALSE(file_exists(places_.temp + "\\qZ Audio Driver.temp"));
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\qZ-Audio-driver",
                            running_on_64bit_windows() ? KEY_WOW64_32KEY : 0));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\qZ"));
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, ".qz"));
    EXPECT_TRUE(tree_entries(places_.desktop).empty());
    EXPECT_EQ(private_folders(), std::vector<std::string>{}) << "no private folder made";
    EXPECT_EQ(started_command_lines(recorder.events()), std::vector<std::string>{}) << "no program started";
    EXPECT_EQ(window.close(), 0);
}

struct SuccessCase {
    const char* name;
    const char* card;
    const char* hardware_id;
    const char* layout_caption;
    const char* settings_file;
    const char* app_data = nullptr;  // the application-data folder, when not the prefix's own
    int rechecks = 1;                 // rescans after the update until the card carries the driver
    bool pictures = false;            // keep pictures of the idle and the busy window
};
void PrintTo(const SuccessCase& c, std::ostream* out) { *out << c.name; }

class Success : public InstallerEndToEnd, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(Success, InstallsEverythingStartsTheMixerAndEndsWithZero) {
    const SuccessCase& c = GetParam();
    // Programs at the names that the application-data folder's path breaks into at its blanks
    // ("C:\qz.exe", ...), where Windows would look first for a program named by that path
    // without quotes: copies of the mixer stand-in, which records any start beside itself.
    std::vector<std::string> planted_at_blanks;
    if (c.app_data) {
        use_app_data_folder(c.app_data);
        ASSERT_EQ(places_.app_data, c.app_data);
        const std::string folder = c.app_data;
        for (std::size_t blank = folder.find(' '); blank != std::string::npos; blank = folder.find(' ', blank + 1)) {
            planted_at_blanks.push_back(folder.substr(0, blank) + ".exe");
            ASSERT_TRUE(CopyFileA(built_program("qzmixer.exe").c_str(), planted_at_blanks.back().c_str(), FALSE))
                << planted_at_blanks.back();
        }
        ASSERT_FALSE(planted_at_blanks.empty());
    }
    PciDevices devices;
    ASSERT_TRUE(devices.add(c.card));
    const std::string instance = pci_card(c.card)->instance_id;
    const std::string web_page_record = record_web_pages();
    // The run-time redistributable's setup waits until the installer has ended: an installer
    // that waited for it would stall.
    StandInHold hold;
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    if (c.pictures) {
        EXPECT_TRUE(save_window_picture(window, artefact("e2e-idle")));
    }
    // An open licence view: the busy state hides it.
    window.click_label(ids::LicenceLink);
    ASSERT_TRUE(window.shown(ids::LicenceView));

    post_click(window, ids::InstallButton);
    std::size_t runtime = 0;
    ASSERT_TRUE(recorder.wait_until(
        [&](const std::vector<WindowEvent>& events) {
            runtime = find_start(events, WindowEvent::ProgramStarted, "vcredist_x86.exe");
            return runtime < events.size();
        },
        InstallationTimeoutMs))
        << "the run-time redistributable was never started\n" << describe(recorder.events());
    ASSERT_TRUE(recorder.wait_for_text(ids::StatusLine, "正在注册插件.....", RegistrationsAfterRuntimeStartMs))
        << "the installer waits for the run-time redistributable's setup\n" << describe(recorder.events());
    const int runtime_show = recorder.events()[runtime].show;
    EXPECT_TRUE(runtime_show == -1 || runtime_show == SW_SHOWNORMAL)
        << "the run-time redistributable starts in a normal window, not " << runtime_show;
    HWND box = wait_for_message_box(window, InstallationTimeoutMs);
    ASSERT_NE(box, nullptr) << "no message box";
    expect_busy(window);
    const std::string description = pci_device_description(instance);
    EXPECT_EQ(description.rfind("qZ EMU10K", 0), 0u) << "the card took the package's driver: " << description;
    // The installation has not ended while its completion box is open: everything it wrote
    // into its private folder is there.
    const std::string private_folder = private_folder_so_far(recorder);
    expect_private_folder_holds(private_folder, {ArchiveFile, RuntimeFile, "devcon.exe", "qz.cat", "qz.inf", "qz.sys"});
    MessageBoxSeen seen = answer_message_box(window, 10000, c.pictures ? artefact("e2e-busy") : "");
    EXPECT_EQ(seen.text, "安装完成：" + description + " 祝你使用愉快");
    EXPECT_FALSE(seen.error_icon);
    EXPECT_FALSE(seen.owned);
    EXPECT_TRUE(seen.form_enabled) << "the worker's box leaves the window as it was";

    EXPECT_EQ(window.wait(120000), 0) << "exit code (the run-time's setup is still held: not waited for)";
    // The private folder went before the program ended, but for the run-time's setup, which
    // still runs (held), and cannot go before the next restart.
    expect_private_folder_removed(private_folder, {RuntimeFile});
    hold.release();
    const std::vector<WindowEvent> events = recorder.events();
    EXPECT_TRUE(captions_were(events, success_captions(c.layout_caption)));
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events[0].kind == WindowEvent::Shown && events[0].control_id == ids::LicenceView) << describe(events);
    expect_busy_state_entered(events, 1);
    expect_unpacking_progress(events);
    expect_everything_written(1, {"qzmixer-commands.log"});
    // The family's web page, handed to the shell with its default verb. (Wine's shell opens a
    // web address hidden, whatever show command it was given, so the show state is not looked
    // at here.)
    EXPECT_TRUE(eventually([&] { return read_text_file(web_page_record).find("show: ") != std::string::npos; }))
        << "the web page was not opened";
    EXPECT_NE(read_text_file(web_page_record).find(std::string("\"") + qz::links::WebPage + "\""), std::string::npos)
        << read_text_file(web_page_record);

    expect_registration_steps_under_their_captions(events);
    expect_finishing_steps(events, c.layout_caption, mixer_command(), settings_command(c.settings_file));

    // The run-time redistributable from the private folder, the driver step's rescan, the
    // procedure's two, the update, the re-checks' rescans, then the mixer and the settings file.
    std::vector<std::string> tool_runs = {"rescan", "rescan", "rescan", c.hardware_id};
    tool_runs.insert(tool_runs.end(), c.rechecks, "rescan");
    const std::vector<std::string> lines = started_command_lines(events);
    EXPECT_EQ(lines, expected_commands(private_folder, tool_runs, finishing_commands(c.settings_file)));
    expect_command_processor_lines_skip_autorun(lines);
    expect_settings_file_started_as_registered(lines.empty() ? std::string() : lines.back(), c.settings_file);

    // The mixer started twice: once without arguments, once with the settings file to load
    // (their records may come in either order: the first start is not waited for). Counted once
    // every program that the installer started has ended: a late start would be seen.
    EXPECT_TRUE(eventually([&] { return running_descendants(window.process_id()).empty(); }, 60000))
        << "programs the installer started are still running";
    std::vector<std::string> starts = mixer_starts(places_);
    std::sort(starts.begin(), starts.end());
    std::vector<std::string> expected_starts = finishing_commands(c.settings_file);
    std::sort(expected_starts.begin(), expected_starts.end());
    EXPECT_EQ(starts, expected_starts);

    if (c.app_data) {
        // The installer writes nothing into the application-data folder, and nothing planted
        // at its blank-split names ran.
        EXPECT_EQ(tree_entries(c.app_data), std::vector<std::string>{});
        for (const std::string& planted : planted_at_blanks) {
            const std::string record = planted.substr(0, planted.find_last_of('\\')) + "\\qzmixer-commands.log";
            EXPECT_FALSE(file_exists(record)) << planted << " ran: " << read_text_file(record);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, Success,
    ::testing::Values(
        SuccessCase{"emu10k1", "emu10k1", "PCI\\VEN_1102&DEV_0002&CC_040100", "型号为5.1声卡", "5.1效果.qz",
                    nullptr, 1, true},
        SuccessCase{"emu10k2_5", "emu10k2.5", "PCI\\VEN_1102&DEV_0008&CC_040100", "型号为7.1声卡", "7.1效果.qz"},
        SuccessCase{"emu10k2", "emu10k2", "PCI\\VEN_1102&DEV_0004&CC_040100", "型号为7.1声卡", "7.1效果.qz"},
        // Blanks (and GBK) in the application-data folder, where the tool and the package once
        // lay: the installer no longer uses it, and its own programs run from the private folder.
        SuccessCase{"app_data_with_blanks", "emu10k1", "PCI\\VEN_1102&DEV_0002&CC_040100", "型号为5.1声卡",
                    "5.1效果.qz", "C:\\qz 用户\\应用 数据"},
        // A card that takes the driver only at the second rescan after the update.
        SuccessCase{"emu10k1_late", "emu10k1-late", "PCI\\VEN_1102&DEV_0002&CC_040100", "型号为5.1声卡",
                    "5.1效果.qz", nullptr, 2}),
    [](const ::testing::TestParamInfo<SuccessCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    const char* card;  // null: no card of the family
    const char* message_before;
    bool names_description;
    const char* message_after;
    std::vector<std::string> tool_runs;  // the device console tool's commands, in order
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class Failure : public InstallerEndToEnd, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, ReportsKeepsWhatWasWrittenAndIdlesAgain) {
    const FailureCase& c = GetParam();
    PciDevices devices;
    if (c.card) {
        ASSERT_TRUE(devices.add(c.card));
    }
    const std::string web_page_record = record_web_pages();
    // The run-time redistributable's setup still runs when the installation ends.
    StandInHold hold;
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    post_click(window, ids::InstallButton);
    // The licence link works while the worker runs; the return to idle leaves the view alone.
    ASSERT_TRUE(wait_for_worker(recorder)) << describe(recorder.events());
    window.click_label(ids::LicenceLink);
    EXPECT_TRUE(window.shown(ids::LicenceView));
    // Until its message box is closed, the installation has not ended: its private folder holds
    // what it wrote there.
    ASSERT_NE(wait_for_message_box(window, InstallationTimeoutMs), nullptr) << describe(recorder.events());
    const std::string private_folder = private_folder_so_far(recorder);
    expect_private_folder_holds(private_folder, {ArchiveFile, RuntimeFile, "devcon.exe", "qz.cat", "qz.inf", "qz.sys"});
    MessageBoxSeen seen = answer_message_box(window, 10000);
    ASSERT_TRUE(seen.shown);
    std::string expected = c.message_before;
    if (c.names_description) expected += pci_device_description(pci_card(c.card)->instance_id);
    expected += c.message_after;
    EXPECT_EQ(seen.text, expected);
    EXPECT_TRUE(seen.error_icon);
    EXPECT_FALSE(seen.owned);
    EXPECT_TRUE(seen.form_enabled) << "the worker's box leaves the window as it was";
    expect_idle_again(window, recorder);
    // The folder went before the window took clicks again, but for the run-time's setup, which
    // still runs.
    expect_private_folder_removed(private_folder, {RuntimeFile});
    hold.release();
    EXPECT_TRUE(window.shown(ids::LicenceView));
    EXPECT_TRUE(captions_were(recorder.events(), InstallCaptions));
    expect_everything_written();
    // No mixer and no settings file after a failure.
    EXPECT_EQ(started_command_lines(recorder.events()), expected_commands(private_folder, c.tool_runs, {}));
    expect_command_processor_lines_skip_autorun(started_command_lines(recorder.events()));
    EXPECT_TRUE(mixer_starts(places_).empty()) << "the mixer is not started after a failure";
    EXPECT_EQ(window.close(), 0);
    EXPECT_FALSE(file_exists(web_page_record)) << "no web page after a failure";
}

INSTANTIATE_TEST_SUITE_P(
    Results, Failure,
    ::testing::Values(
        // Found before any update: the driver step's rescan and the procedure's first.
        FailureCase{"already_installed", "emu10k2-installed", "你已经安装过：", true, "  --请卸载后重启在安装",
                    {"rescan", "rescan"}},
        // No card: the second scan's rescan, and no update.
        FailureCase{"no_supported_device", nullptr, "未检出到可用的设备", false, "", {"rescan", "rescan", "rescan"}},
        // The update is run, and both re-checks find no card with the family's description.
        FailureCase{"update_not_taken", "emu10k1-other-class", "安装失败请检查你的设备或重启后在试一试", false, "",
                    {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan", "rescan"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(InstallerEndToEnd, SecondClickAfterAFailureInstallsAgain) {
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    MessageBoxSeen first = install(window);
    EXPECT_EQ(first.text, "未检出到可用的设备");
    expect_idle_again(window, recorder);
    const std::string first_folder = private_folder_so_far(recorder);
    expect_no_private_folder_left();
    // The first click's run-time setup runs beside the installer; once it has registered
    // itself, the second click finds the run-time installed and starts no setup.
    ASSERT_TRUE(eventually(runtime_registered, 60000));

    // The card is there now; the same window installs again from the start.
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    MessageBoxSeen second = install(window);
    EXPECT_EQ(second.text, "安装完成：" + pci_device_description(pci_card("emu10k1")->instance_id) + " 祝你使用愉快");
    EXPECT_FALSE(second.error_icon);
    EXPECT_EQ(window.wait(120000), 0) << "exit code";
    // Every caption of both runs, the second from the start again.
    std::vector<std::string> captions = InstallCaptions;
    for (const std::string& caption : success_captions("型号为5.1声卡")) captions.push_back(caption);
    EXPECT_TRUE(captions_were(recorder.events(), captions));
    expect_everything_written(2, {"qzmixer-commands.log"});
    // The first installation's private folder went with its failure; the second click made a
    // new one, and nothing of it is left after the success (no program runs from it then).
    const std::vector<std::string> lines = started_command_lines(recorder.events());
    const std::vector<std::string> folders = private_folders_named(lines);
    ASSERT_EQ(folders.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(folders[0], first_folder);
    expect_private_folder_removed(folders[1]);
    expect_no_private_folder_left();
    std::vector<std::string> expected = expected_commands(first_folder, {"rescan", "rescan", "rescan"}, {});
    std::vector<std::string> again =
        expected_commands(folders[1], {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                          finishing_commands("5.1效果.qz"), false);
    expected.insert(expected.end(), again.begin(), again.end());
    EXPECT_EQ(lines, expected);
}

TEST_F(InstallerEndToEnd, SecondInstallationOverTheFirst) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    InstallerCopy copy;
    std::vector<std::string> first_commands;
    {
        InstallerWindow window(copy.program());
        ASSERT_TRUE(window.ready());
        WindowRecorder recorder(window.form());
        ASSERT_TRUE(recorder.attached());
        ASSERT_EQ(install(window).text.rfind("安装完成：", 0), 0u);
        ASSERT_EQ(window.wait(120000), 0);
        first_commands = started_command_lines(recorder.events());
    }
    const std::string first_folder = private_folder_named(first_commands);
    // The first run's setup has registered the run-time (it runs on beside the installer).
    ASSERT_TRUE(eventually(runtime_registered, 60000));
    // Marks in keys of the first installation: an extension key (no subkeys: removed and
    // written anew), a ProgID key and the family's key (subkeys: kept with what they hold),
    // and a class key of the current user (removed, and nothing writes it again).
    write_text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.qz", "earlier", "mark");
    write_text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\qZSettings", "earlier", "mark");
    write_text(HKEY_CURRENT_USER, "Software\\qZ", "earlier", "mark");
    write_text(HKEY_CURRENT_USER, "Software\\Classes\\.qzs", "earlier", "mark");
    // A payload file changed and made read-only, a desktop copy changed, and a file of the
    // user's own in the desktop folder.
    const std::string readme = places_.install + "\\readme.txt";
    write_file(readme, "changed");
    SetFileAttributesA(readme.c_str(), FILE_ATTRIBUTE_READONLY);
    write_file(places_.desktop + "\\基础效果\\5.1效果.qz", "changed");
    write_file(places_.desktop + "\\基础效果\\我的.txt", "mine");

    // The card carries the family's driver now: the second run ends in result 2.
    InstallerWindow window(copy.program());
    ASSERT_TRUE(window.ready());
    WindowRecorder recorder(window.form());
    ASSERT_TRUE(recorder.attached());
    // The second process makes a private folder of its own, and writes no redistributable
    // into it.
    std::string second_folder;
    MessageBoxSeen seen = install(window, [&] {
        second_folder = private_folder_so_far(recorder);
        expect_private_folder_holds(second_folder, {ArchiveFile, "devcon.exe", "qz.cat", "qz.inf", "qz.sys"});
    });
    EXPECT_EQ(seen.text, "你已经安装过：" + pci_device_description(pci_card("emu10k1")->instance_id) +
                             "  --请卸载后重启在安装");
    expect_idle_again(window, recorder);
    EXPECT_TRUE(captions_were(recorder.events(), InstallCaptions));
    EXPECT_EQ(window.close(), 0);
    EXPECT_NE(second_folder, first_folder);
    expect_private_folder_removed(second_folder);
    // The first run's setup may still have been running as that run ended.
    expect_no_private_folder_left();

    EXPECT_EQ(value_names(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.qz"), std::vector<std::string>{""})
        << "the extension key was removed and written anew";
    EXPECT_TRUE(read_value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\qZSettings", "earlier").exists);
    EXPECT_TRUE(read_value(HKEY_CURRENT_USER, "Software\\qZ", "earlier").exists);
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\Classes\\.qzs"));
    EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, ".qzs", ""), (StoredValue{true, REG_SZ, text_with_zero("qZSkinFile")}));

    // Nothing twice: one entry, one set of shortcuts and copies, one autorun value. Files
    // replaced, the user's own kept, the redistributable neither written nor run again.
    expect_installation_folder(places_, {"qzmixer-commands.log"});
    expect_temporary_files(places_);
    expect_uninstall_entry(places_);
    expect_shortcuts_and_desktop_copies(places_, {"基础效果\\我的.txt"});
    EXPECT_EQ(read_file(places_.desktop + "\\基础效果\\我的.txt"), bytes_of("mine"));
    expect_registrations(places_, 2);
    const bool x64 = running_on_64bit_windows();
    std::vector<std::string> run_values =
        value_names(HKEY_LOCAL_MACHINE,
                    x64 ? "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"
                        : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                    x64 ? KEY_WOW64_64KEY : 0);
    EXPECT_EQ(std::count(run_values.begin(), run_values.end(), "qZ Mixer"), 1);
    EXPECT_EQ(first_commands,
              expected_commands(first_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                finishing_commands("5.1效果.qz")));
    EXPECT_EQ(started_command_lines(recorder.events()), expected_commands(second_folder, {"rescan", "rescan"}, {}, false))
        << "the run-time's setup is not started again";
}

struct CloseCase {
    const char* name;
    const char* caption;  // close once this caption shows; null: once the completion box is open
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class ClosingWhileBusy : public InstallerEndToEnd, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWhileBusy, EndsWithZeroAndNothingAfter) {
    const CloseCase& c = GetParam();
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    const std::string web_page_record = record_web_pages();
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    post_click(window, ids::InstallButton);
    if (c.caption) {
        // The caption has been set this moment: the worker is at that step now.
        ASSERT_TRUE(recorder.wait_for_text(ids::StatusLine, c.caption, InstallationTimeoutMs))
            << describe(recorder.events());
    } else {
        ASSERT_NE(wait_for_message_box(window, InstallationTimeoutMs), nullptr);
    }
    // Named by the run-time redistributable's start, the worker's first.
    const std::string private_folder = private_folder_so_far(recorder);
    EXPECT_EQ(window.close(), 0) << "the program ends with the window, without a crash";
    // The worker's child programs may outlive it; under Wine a command processor whose
    // parent was ended can hang, so the test ends what is left after a while.
    end_leftover_children(window.process_id(), 30000);
    // The program's end removed its private folder; what the worker, or a program it started,
    // still held then (the device console tool and the driver package, say) is listed for
    // deletion at the next restart, with the folder.
    EXPECT_FALSE(private_folder.empty());
    expect_no_private_folder_left();
    EXPECT_TRUE(mixer_starts(places_).empty()) << "the finishing never ran";
    EXPECT_FALSE(file_exists(web_page_record));
    // What the click wrote before the worker stays.
    expect_uninstall_entry(places_);
    expect_shortcuts_and_desktop_copies(places_);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ClosingWhileBusy,
    ::testing::Values(CloseCase{"registering", "正在注册插件....."}, CloseCase{"driver_step", "正在安装驱动....."},
                      CloseCase{"completion_box_open", nullptr}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
