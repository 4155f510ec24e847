// The real installer, with administrator rights, against what other processes and an unlucky
// machine put in its way: files planted, held open, swapped or linked in the folders that the
// user can write (the temporary folder, and the application-data folder, where the installer
// once wrote its programs and the driver package and now writes nothing), a temporary folder
// that is gone, a file of an earlier installation in use, an installation folder too deep for
// some entries, a registry key that refuses the registrations, and clicks queued while it
// works. Nothing planted may ever be installed, run or applied, no write may land outside its
// own file, and "安装完成" may only be said when everything was installed.
#include "folder_repointer.h"
#include "installer_e2e_fixture.h"
#include "link_settings.h"
#include "pci_fixture.h"
#include "planted_programs.h"
#include "run_timeline.h"
#include "shell_link_reader.h"
#include "linux_side.h"

#include <algorithm>
#include <memory>
#include <optional>

using namespace e2e;

namespace {

const std::string UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\qZ-Audio-driver";

std::string bytes_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The installer's autorun value: under the WOW6432Node path on 64-bit Windows, which names the
// 32-bit view's key from the 64-bit view.
std::string autorun_key() {
    return running_on_64bit_windows() ? "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"
                                      : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
}
REGSAM autorun_view() { return running_on_64bit_windows() ? KEY_WOW64_64KEY : 0; }

// Nothing that points at the installation folder was written and no worker ran: no uninstall
// entry, family tree, autorun value, associations, shortcuts or desktop copies, no program
// started (`events`: what the recorder saw), no private folder made.
void expect_nothing_registered(const Places& places, const std::vector<WindowEvent>& events) {
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, UninstallKey, running_on_64bit_windows() ? KEY_WOW64_32KEY : 0));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, "Software\\qZ"));
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, ".qz"));
    EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, autorun_key(), "qZ Mixer", autorun_view()).exists);
    EXPECT_TRUE(tree_entries(places.desktop).empty());
    EXPECT_FALSE(folder_exists(places.programs + "\\qZ-Audio-driver"));
    EXPECT_EQ(started_command_lines(events), std::vector<std::string>{}) << "no worker ran";
    EXPECT_EQ(private_folders(), std::vector<std::string>{}) << "no worker ran";
}

// An extension key and the autorun value, as an earlier installation leaves them: the removal
// of earlier registrations deletes both.
void plant_earlier_registrations(const Places& places) {
    ASSERT_TRUE(write_text(HKEY_CLASSES_ROOT, ".qz", "", "qZ.qz"));
    ASSERT_TRUE(write_value(HKEY_LOCAL_MACHINE, autorun_key(), "qZ Mixer", REG_SZ,
                            bytes_of("\"" + places.install + "\\qzmixer.exe\" --startup"), autorun_view()));
}

// Where a name leads: the file's volume and index (false when it cannot be opened).
bool file_identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& information) {
    qz::UniqueHandle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      0, nullptr));
    return file && GetFileInformationByHandle(file.get(), &information);
}

// Both names lead to the same file.
bool same_file(const std::string& one, const std::string& other) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return file_identity(one, first) && file_identity(other, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// What stands in the way of the unpacking.
enum class Obstacle {
    HeldArchive,           // another archive at the temporary archive's name, held open
    HeldTruncatedArchive,  // a cut-off copy of the payload there, held open
    MissingTemporaryFolder,
    HeldEarlierMixer,      // the mixer of an earlier installation in use
    DeepInstallationFolder,
};

struct UnpackingCase {
    const char* name;
    Obstacle obstacle;
    bool retry = false;  // once the obstacle is gone, a second click installs
};
void PrintTo(const UnpackingCase& c, std::ostream* out) { *out << c.name; }

class UnpackingFails : public InstallerEndToEnd, public ::testing::WithParamInterface<UnpackingCase> {};

TEST_P(UnpackingFails, StopsWithAMessageAndRegistersNothing) {
    const UnpackingCase& c = GetParam();
    InstallerCopy copy;
    const std::string archive_name = places_.temp + "\\qZ Audio Driver.temp";
    std::string planted;  // the planted file's path, kept as it was
    Bytes planted_bytes;
    std::optional<FixtureProcess> holder;
    std::optional<ChangedVariable> temp, tmp, program_files;
    switch (c.obstacle) {
    case Obstacle::HeldArchive:
        planted = archive_name;
        planted_bytes = read_file(built_program("unpack-fixtures\\tree.zip"));
        break;
    case Obstacle::HeldTruncatedArchive: {
        planted = archive_name;
        planted_bytes = read_file(build_folder() + "\\payload\\payload-archive.zip");
        planted_bytes.resize(planted_bytes.size() / 2);
        break;
    }
    case Obstacle::MissingTemporaryFolder:
        temp.emplace("TEMP", "C:\\qz gone\\temp");
        tmp.emplace("TMP", "C:\\qz gone\\temp");
        break;
    case Obstacle::HeldEarlierMixer:
        ASSERT_TRUE(CreateDirectoryA(places_.install.c_str(), nullptr));
        planted = places_.install + "\\qzmixer.exe";
        planted_bytes = bytes_of("an earlier mixer, running");
        // What that earlier installation registered: removed before the unpacking, so gone
        // although the unpacking fails (expect_nothing_registered looks).
        plant_earlier_registrations(places_);
        break;
    case Obstacle::DeepInstallationFolder: {
        // Wine gives a 32-bit program on 64-bit Windows its own "ProgramFiles" (the x86
        // folder), whatever its parent's environment or the registry say, and that folder
        // cannot be made deep.
        if (running_on_64bit_windows()) GTEST_SKIP() << "the installation folder cannot be moved here";
        // An installation folder of 230 characters: the longer entry paths pass Windows' limit.
        std::string deep = "C:\\qz";
        while (deep.size() + 50 < 219) deep += "\\" + std::string(48, 'd');
        deep += "\\" + std::string(219 - deep.size() - 1, 'e');
        ASSERT_EQ(deep.size(), 219u);
        program_files.emplace("ProgramFiles", deep);
        places_ = places_of_this_machine();
        ASSERT_EQ(places_.install.size(), 230u);
        break;
    }
    }
    if (!planted.empty()) {
        write_file(planted, bytes_text(planted_bytes));
        holder.emplace("hold \"" + planted + "\"");
        ASSERT_TRUE(holder->in_place());
    }
    InstallerWindow window(copy.program());
    ASSERT_TRUE(window.ready());
    // The installer has its environment now; the test's own goes back.
    temp.reset();
    tmp.reset();
    program_files.reset();
    WindowRecorder recorder(window.form());
    ASSERT_TRUE(recorder.attached());

    MessageBoxSeen seen = install(window);
    // A file in use is named, with what to do about it; other failures are only reported.
    const std::string message =
        c.obstacle == Obstacle::HeldEarlierMixer
            ? "解压文件失败：" + places_.install + "\\qzmixer.exe 正被其他程序使用，请关闭该程序后再点击安装"
            : "解压文件失败";
    EXPECT_EQ(seen.text, message);
    EXPECT_TRUE(seen.error_icon);
    EXPECT_FALSE(seen.owned);
    EXPECT_FALSE(seen.form_enabled) << "the box of the window's thread is modal for its window";
    expect_idle_again(window, recorder, "正在解压文件.....", -1);
    EXPECT_TRUE(IsWindowEnabled(window.form())) << "and gives it back once closed";
    EXPECT_TRUE(captions_were(recorder.events(), {"正在解压文件....."}));
    expect_nothing_registered(places_, recorder.events());
    if (c.obstacle == Obstacle::HeldArchive || c.obstacle == Obstacle::HeldTruncatedArchive) {
        EXPECT_FALSE(folder_exists(places_.install)) << "nothing of the planted archive was unpacked";
    }
    if (holder) {
        holder->end();
        EXPECT_TRUE(read_file(planted) == planted_bytes) << "the planted file is left as it was";
    }

    if (c.retry) {
        // Nothing holds the name now: the same window installs (and ends at the driver step:
        // this machine has no card).
        MessageBoxSeen second = install(window);
        EXPECT_EQ(second.text, "未检出到可用的设备");
        expect_idle_again(window, recorder);
        expect_installation_folder(places_, {});
        expect_temporary_files(places_);
        expect_uninstall_entry(places_);
        const std::string private_folder = private_folder_made();
        expect_runtime_installed(private_folder);
        expect_driver_files(private_folder);
        EXPECT_EQ(started_command_lines(recorder.events()),
                  expected_commands(private_folder, {"rescan", "rescan", "rescan"}, {}));
    }
    EXPECT_EQ(window.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, UnpackingFails,
    ::testing::Values(UnpackingCase{"held_archive", Obstacle::HeldArchive, true},
                      UnpackingCase{"held_truncated_archive", Obstacle::HeldTruncatedArchive},
                      UnpackingCase{"missing_temporary_folder", Obstacle::MissingTemporaryFolder},
                      UnpackingCase{"held_earlier_mixer", Obstacle::HeldEarlierMixer},
                      UnpackingCase{"deep_installation_folder", Obstacle::DeepInstallationFolder}),
    [](const ::testing::TestParamInfo<UnpackingCase>& info) { return std::string(info.param.name); });

// Links at every name the installer writes in the temporary folder, and at the names in the
// application-data folder where it once wrote its programs and the driver package, each leading
// to a file of someone else's. The elevated writes replace the links in the temporary folder,
// never the files behind them; the links in the application-data folder stay as they are, as
// the installer writes its programs and package only into its private folder, made new by its
// process (no link can wait there); and the installation succeeds.
TEST_F(InstallerEndToEnd, LinksAtItsFileNamesRedirectNothing) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    ScratchFolder protected_folder("e2e-protected");
    const std::vector<std::string> temporary_names = {places_.temp + "\\wqpn.exe", places_.temp + "\\qZ Audio Driver.temp"};
    const std::vector<std::string> app_data_names = {
        places_.app_data + "\\vcredist_x86.exe", places_.app_data + "\\devcon.exe", places_.app_data + "\\qz.cat",
        places_.app_data + "\\qz.inf", places_.app_data + "\\qz.sys"};
    std::vector<std::string> names = temporary_names;
    names.insert(names.end(), app_data_names.begin(), app_data_names.end());
    std::vector<std::string> protected_files;
    for (std::size_t i = 0; i < names.size(); ++i) {
        protected_files.push_back(protected_folder.file("protected-" + std::to_string(i)));
        write_file(protected_files[i], "protected " + std::to_string(i));
        DeleteFileA(names[i].c_str());
        ASSERT_TRUE(CreateHardLinkA(names[i].c_str(), protected_files[i].c_str(), nullptr)) << names[i];
    }
    const std::string web_page_record = record_web_pages();
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    install_successfully(window);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(read_file(protected_files[i]), bytes_of("protected " + std::to_string(i))) << names[i];
    }
    for (std::size_t i = temporary_names.size(); i < names.size(); ++i) {
        EXPECT_TRUE(same_file(names[i], protected_files[i])) << names[i] << " no longer leads to the protected file";
    }
    expect_temporary_files(places_);
    const std::string private_folder = private_folder_made();
    expect_runtime_installed(private_folder);
    expect_driver_files(private_folder);
    expect_installation_folder(places_, {"qzmixer-commands.log"});
    EXPECT_EQ(started_command_lines(recorder.events()),
              expected_commands(private_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                {settings_command("5.1效果.qz")}));
}

// A redistributable, a device console tool and a driver package of someone else's, planted at
// the names in the application-data folder where the installer once wrote its own, and held
// open there: the installer writes, runs and applies its own from its private folder, never
// the planted ones, and the installation succeeds.
TEST_F(InstallerEndToEnd, PlantedProgramsAndPackagesAreNeverUsed) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    // The planted programs are copies of the mixer stand-in, which records any start of its
    // own in qzmixer-commands.log beside itself.
    const Bytes planted_program = read_file(built_program("qzmixer.exe"));
    const std::string runtime = places_.app_data + "\\vcredist_x86.exe";
    const std::string tool = places_.app_data + "\\devcon.exe";
    ASSERT_TRUE(CopyFileA(built_program("qzmixer.exe").c_str(), runtime.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(built_program("qzmixer.exe").c_str(), tool.c_str(), FALSE));
    const std::string arch = running_on_64bit_windows() ? "x64" : "x86";
    std::string inf = read_text_file(built_program("driver\\" + arch + "\\qz.inf"));
    for (std::size_t at; (at = inf.find("qZ EMU10K1")) != std::string::npos;) inf.replace(at, 10, "qZ PLANTED");
    write_file(places_.app_data + "\\qz.inf", inf);
    FixtureProcess runtime_holder("hold \"" + runtime + "\"");
    FixtureProcess tool_holder("hold \"" + tool + "\"");
    FixtureProcess inf_holder("hold \"" + places_.app_data + "\\qz.inf\"");
    ASSERT_TRUE(runtime_holder.in_place());
    ASSERT_TRUE(tool_holder.in_place());
    ASSERT_TRUE(inf_holder.in_place());

    const std::string web_page_record = record_web_pages();
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    const std::string description = install_successfully(window);
    EXPECT_NE(description.find("qZ EMU10K1"), std::string::npos) << "the installer's own package was applied: " << description;
    EXPECT_EQ(description.find("PLANTED"), std::string::npos) << "the planted package was applied: " << description;

    const std::vector<std::string> lines = started_command_lines(recorder.events());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(places_.app_data), std::string::npos) << "started from the application-data folder: " << line;
    }
    const std::string private_folder = private_folder_made();
    EXPECT_EQ(lines, expected_commands(private_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                       {settings_command("5.1效果.qz")}));
    expect_runtime_installed(private_folder);
    expect_driver_files(private_folder);
    EXPECT_FALSE(file_exists(places_.app_data + "\\qzmixer-commands.log")) << "a planted program ran";
    EXPECT_TRUE(read_file(runtime) == planted_program) << "the planted files are left as they were";
    EXPECT_TRUE(read_file(tool) == planted_program);
    EXPECT_EQ(read_text_file(places_.app_data + "\\qz.inf"), inf);
}

// The plugins key refuses lasting subkeys (it is volatile): the registration step reports a
// refused write, the installation stops there with a message, and no driver is installed.
TEST_F(InstallerEndToEnd, ARefusedRegistrationStopsBeforeTheDriver) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    for (const char* key : {"Software\\qZ", "Software\\qZ\\Plugins"}) {
        ASSERT_TRUE(create_key(HKEY_CURRENT_USER, key, REG_OPTION_VOLATILE)) << key;
    }
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    MessageBoxSeen seen = install(window);
    EXPECT_EQ(seen.text, "注册插件失败");
    EXPECT_TRUE(seen.error_icon);
    expect_idle_again(window, recorder, "正在注册插件.....");
    EXPECT_TRUE(captions_were(recorder.events(), {"正在解压文件.....", "正在注册插件....."}));
    // What came before stays; nothing after the refused step ran.
    expect_installation_folder(places_, {});
    expect_uninstall_entry(places_);
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, ".qz")) << "no association after the refused step";
    // The run-time's setup starts before the registrations; neither ASIO nor the device tool
    // ran, and the tool and the package were never written.
    const std::string private_folder = private_folder_made();
    EXPECT_EQ(started_command_lines(recorder.events()), std::vector<std::string>{runtime_command(private_folder)});
    EXPECT_EQ(tree_entries(private_folder), std::vector<std::string>{"vcredist_x86.exe"});
    EXPECT_EQ(pci_device_description(pci_card("emu10k1")->instance_id), "PCI Multimedia Audio Device");
    EXPECT_EQ(window.close(), 0);
}

// Clicks that reach the window while an installation runs start nothing: two clicks queued
// while the window's thread unpacks, and clicks while the worker runs.
TEST_F(InstallerEndToEnd, ClicksWhileAnInstallationRunsStartNothing) {
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    post_click(window, ids::InstallButton);
    post_click(window, ids::InstallButton);
    // Posted messages of a thread are taken in order: once the licence link's click has shown
    // the licence view, the second install click has been handled.
    HWND link = window.unit(ids::LicenceLink);
    PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    ASSERT_TRUE(recorder.wait_until(
        [](const std::vector<WindowEvent>& events) {
            return find_event(events, WindowEvent::Shown, ids::LicenceView) < events.size();
        },
        InstallationTimeoutMs))
        << describe(recorder.events());
    ASSERT_TRUE(wait_for_worker(recorder));
    // Sent: each click has been handled when the call returns.
    window.click_button(ids::InstallButton);
    window.click_button(ids::InstallButton);

    MessageBoxSeen seen = answer_message_box(window, InstallationTimeoutMs);
    EXPECT_EQ(seen.text, "未检出到可用的设备");
    expect_idle_again(window, recorder);
    EXPECT_TRUE(captions_were(recorder.events(), InstallCaptions)) << "one installation, once";
    EXPECT_EQ(started_command_lines(recorder.events()),
              expected_commands(private_folder_made(), {"rescan", "rescan", "rescan"}, {}));
    EXPECT_EQ(window.close(), 0);
}

// The folders of the user's that the installer writes a file into and then uses it.
enum class UserFolder { Temporary, AppData };

struct RepointCase {
    const char* name;
    UserFolder folder;      // named by TEMP and TMP, or by the AppData shell folder
    const char* file_name;  // the installer's file there, or where it once wrote it
};
void PrintTo(const RepointCase& c, std::ostream* out) { *out << c.name; }

class FolderRepointed : public InstallerEndToEnd, public ::testing::WithParamInterface<RepointCase> {
protected:
    // What waits under the file's name in the folder the link is re-pointed to: another archive
    // for the archive; a program that records its starts (the mixer stand-in) for a program;
    // the package's INF giving the card another description for the INF.
    static Bytes planted_file(const std::string& name) {
        if (name == "qZ Audio Driver.temp") return read_file(built_program("unpack-fixtures\\tree.zip"));
        if (name == "qz.inf") {
            std::string inf = read_text_file(built_program(std::string("driver\\") +
                                                           (running_on_64bit_windows() ? "x64" : "x86") + "\\qz.inf"));
            for (std::size_t at; (at = inf.find("qZ EMU10K1")) != std::string::npos;) inf.replace(at, 10, "qZ PLANTED");
            return bytes_of(inf);
        }
        return read_file(built_program("qzmixer.exe"));
    }
};

// The temporary folder, or the application-data folder, is a folder link; right after the
// installer has written its file there and read it back to check it, another process re-points
// the link to a folder holding a planted file of that name. The installer unpacks the archive
// it checked, from the file it holds, and runs and applies only what lies in its private
// folder (it writes nothing into the application-data folder any more): nothing planted is
// installed, run or applied, and the installation succeeds.
TEST_P(FolderRepointed, AfterTheCheckChangesNothingThatIsUsed) {
    const RepointCase& c = GetParam();
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    ScratchFolder root("e2e-repointed");
    const std::string old_target = root.file("checked"), new_target = root.file("planted");
    ASSERT_TRUE(CreateDirectoryA(old_target.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(new_target.c_str(), nullptr));
    const Bytes planted = planted_file(c.file_name);
    write_file(new_target + "\\" + c.file_name, bytes_text(planted));
    FolderRepointer repointer(root.file("link"), old_target, new_target, c.file_name);
    ASSERT_TRUE(repointer.in_place()) << repointer.log();

    std::optional<ChangedVariable> temp, tmp;
    if (c.folder == UserFolder::Temporary) {
        temp.emplace("TEMP", root.file("link"));
        tmp.emplace("TMP", root.file("link"));
    } else {
        use_app_data_folder(root.file("link"));
    }
    const std::string web_page_record = record_web_pages();
    ProgramsStartedFromNow started;
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    temp.reset();
    tmp.reset();
    auto& [copy, window, recorder] = run;
    const std::string description = install_successfully(window);
    EXPECT_NE(description.find("qZ EMU10K1"), std::string::npos) << "the installer's own package was applied: " << description;
    EXPECT_TRUE(started.wait_until_ended()) << "the programs the installer started have ended";

    EXPECT_FALSE(file_exists(new_target + "\\qzmixer-commands.log")) << "a planted program ran";
    EXPECT_TRUE(read_file(new_target + "\\" + c.file_name) == planted) << "the planted file is left as it was";
    expect_installation_folder(places_, {"qzmixer-commands.log"});
    const std::string private_folder = private_folder_made();
    expect_runtime_installed(private_folder);
    expect_driver_files(private_folder);
    EXPECT_EQ(started_command_lines(recorder.events()),
              expected_commands(private_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                {settings_command("5.1效果.qz")}));
    if (c.folder == UserFolder::Temporary) {
        // The attack took place: the link was re-pointed after the check and before the use.
        EXPECT_TRUE(repointer.repointed()) << repointer.log();
        EXPECT_TRUE(read_file(old_target + "\\" + c.file_name) == read_file(build_folder() + "\\payload\\payload-archive.zip"));
    } else {
        EXPECT_EQ(tree_entries(old_target), std::vector<std::string>{}) << "the installer wrote into the application-data folder";
        EXPECT_EQ(tree_entries(new_target), std::vector<std::string>{c.file_name});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Checked, FolderRepointed,
    ::testing::Values(RepointCase{"temporary_archive", UserFolder::Temporary, "qZ Audio Driver.temp"},
                      RepointCase{"device_tool", UserFolder::AppData, "devcon.exe"},
                      RepointCase{"runtime", UserFolder::AppData, "vcredist_x86.exe"},
                      RepointCase{"driver_inf", UserFolder::AppData, "qz.inf"}),
    [](const ::testing::TestParamInfo<RepointCase>& info) { return std::string(info.param.name); });

// Programs named like the system's own beside the installer, in its folder, which is also the
// current folder of every program it starts (a downloads folder, say): the command processor
// and the registration tool it starts by name, and the family's web page as a bare address
// (the shell looks for a file of that name there first). None of them runs: the installer
// starts the system's own by their full paths and hands the shell a web address with its
// scheme.
TEST_F(InstallerEndToEnd, ProgramsPlantedBesideTheInstallerNeverRun) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    InstallerCopy copy;
    const std::string beside = copy.program().substr(0, copy.program().find_last_of('\\'));
    for (const char* name : {"cmd.exe", "regsvr32.exe", "www.example.com"}) {
        ASSERT_TRUE(PlantedPrograms::plant(beside, name)) << name;
    }
    const std::string web_page_record = record_web_pages();
    ProgramsStartedFromNow started;
    InstallerWindow window(copy.program());
    ASSERT_TRUE(window.ready());
    WindowRecorder recorder(window.form());
    ASSERT_TRUE(recorder.attached());
    install_successfully(window);
    EXPECT_TRUE(started.wait_until_ended()) << "the programs the installer started have ended";
    // The shell has handled the web page once its handler has recorded it (the handler is the
    // shell's child, not the test's).
    EXPECT_TRUE(eventually([&] { return read_text_file(web_page_record).find("show: ") != std::string::npos; }))
        << "the web page was not opened as an address";
    EXPECT_NE(read_text_file(web_page_record).find(std::string("\"") + qz::links::WebPage + "\""), std::string::npos)
        << read_text_file(web_page_record);

    EXPECT_EQ(PlantedPrograms::record(beside), "") << "a planted program ran";
    const std::string private_folder = private_folder_made();
    EXPECT_EQ(started_command_lines(recorder.events()),
              expected_commands(private_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                {settings_command("5.1效果.qz")}));
    // The registrations ran: the real registration tool registered the library.
    expect_registrations(places_);
}

// What another process of the user put at the names the installer writes on the desktop and
// in the start menu.
enum class UserLinks {
    HardLinks,    // at every file name, leading to files only administrators may write
    FolderLinks,  // at the desktop copy's and the start-menu folder's names, leading into the Windows folder
};
struct UserLinksCase {
    const char* name;
    UserLinks links;
};
void PrintTo(const UserLinksCase& c, std::ostream* out) { *out << c.name; }

class LinksInTheUsersFolders : public InstallerEndToEnd, public ::testing::WithParamInterface<UserLinksCase> {};

// The elevated writes into the user's desktop and start menu never go through a link: a file
// is written new in place of a link at its name, so that the file behind stays as it was, and a
// folder link at the name of a folder of the installer's own is removed as a link (Windows) or
// the folder is left out (Wine cannot remove such a link), never written into. The
// installation succeeds either way.
TEST_P(LinksInTheUsersFolders, AreNeverWrittenThrough) {
    const UserLinksCase& c = GetParam();
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    // Plays a folder that only administrators may write.
    const std::string protected_folder = "C:\\windows\\qz-protected";
    ASSERT_TRUE(CreateDirectoryA(protected_folder.c_str(), nullptr));
    const std::string desktop_copy = places_.desktop + "\\基础效果";
    const std::string menu = places_.programs + "\\qZ-Audio-driver";
    std::vector<std::string> names, protected_files;
    std::vector<std::unique_ptr<UnixSymlink>> folder_links;
    if (c.links == UserLinks::HardLinks) {
        ASSERT_TRUE(CreateDirectoryA(desktop_copy.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(menu.c_str(), nullptr));
        names = {places_.desktop + "\\效果下载.url", places_.desktop + "\\qzmixer.lnk", desktop_copy + "\\presetfx.exe",
                 desktop_copy + "\\5.1效果.qz",      menu + "\\qzmixer.lnk",           menu + "\\Uninstall.lnk"};
        for (std::size_t i = 0; i < names.size(); ++i) {
            protected_files.push_back(protected_folder + "\\protected-" + std::to_string(i));
            write_file(protected_files.back(), "protected " + std::to_string(i));
            ASSERT_TRUE(CreateHardLinkA(names[i].c_str(), protected_files[i].c_str(), nullptr)) << names[i];
        }
    } else {
        names = {desktop_copy, menu};
        for (std::size_t i = 0; i < names.size(); ++i) {
            protected_files.push_back(protected_folder + "\\folder-" + std::to_string(i));
            ASSERT_TRUE(CreateDirectoryA(protected_files[i].c_str(), nullptr));
            write_file(protected_files[i] + "\\own.txt", "protected " + std::to_string(i));
            folder_links.push_back(std::make_unique<UnixSymlink>(protected_files[i], names[i]));
            ASSERT_TRUE(folder_links.back()->made()) << names[i];
        }
    }
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    install_successfully(window);

    if (c.links == UserLinks::HardLinks) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(read_file(protected_files[i]), bytes_of("protected " + std::to_string(i))) << names[i];
            EXPECT_FALSE(same_file(names[i], protected_files[i])) << names[i] << " still leads to the protected file";
        }
        expect_shortcuts_and_desktop_copies(places_);
        return;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(tree_entries(protected_files[i]), std::vector<std::string>{"own.txt"}) << "written through " << names[i];
        EXPECT_EQ(read_file(protected_files[i] + "\\own.txt"), bytes_of("protected " + std::to_string(i)));
        // Windows removes such a link and makes the folder; Wine cannot remove it, and leaves
        // the folder out.
        const DWORD attributes = GetFileAttributesA(names[i].c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            EXPECT_FALSE(tree_entries(names[i]).empty()) << names[i] << ": the link removed, the folder made";
        }
    }
    // What the links did not stand in the way of is there.
    EXPECT_EQ(read_shell_link(places_.desktop + "\\qzmixer.lnk"),
              (ShellLink{places_.install + "\\qzmixer.exe", "qZ", "", "", SW_SHOW}));
    EXPECT_TRUE(read_file(places_.desktop + "\\效果下载.url") == read_file(places_.install + "\\效果下载.url"));
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, LinksInTheUsersFolders,
    ::testing::Values(UserLinksCase{"hard_links", UserLinks::HardLinks}, UserLinksCase{"folder_links", UserLinks::FolderLinks}),
    [](const ::testing::TestParamInfo<UserLinksCase>& info) { return std::string(info.param.name); });

// The machine's uninstall list refuses the entry (its key is volatile, and so refuses lasting
// subkeys): no "安装完成" without a way to remove the installation. The click ends with a message
// in the window's thread, as a refused registration does; the unpacked files stay, nothing
// after the entry is written, no worker starts, and a second click, once the list takes
// entries again, installs.
TEST_F(InstallerEndToEnd, ARefusedUninstallEntryStopsTheInstallation) {
    const std::string uninstall_list = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // This 32-bit test program sees the view that the 32-bit installer writes.
    delete_tree(HKEY_LOCAL_MACHINE, uninstall_list);
    ASSERT_TRUE(create_key(HKEY_LOCAL_MACHINE, uninstall_list, REG_OPTION_VOLATILE));
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    auto& [copy, window, recorder] = run;
    MessageBoxSeen seen = install(window);
    EXPECT_EQ(seen.text, "写入卸载信息失败");
    EXPECT_TRUE(seen.error_icon);
    EXPECT_FALSE(seen.owned);
    EXPECT_FALSE(seen.form_enabled) << "the box of the window's thread is modal for its window";
    expect_idle_again(window, recorder, "正在解压文件.....");
    EXPECT_TRUE(captions_were(recorder.events(), {"正在解压文件....."}));
    expect_installation_folder(places_, {});
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, uninstall_list + "\\qZ-Audio-driver"));
    EXPECT_EQ(tree_entries(places_.desktop), std::vector<std::string>{}) << "nothing after the entry";
    EXPECT_FALSE(folder_exists(places_.programs + "\\qZ-Audio-driver"));
    EXPECT_EQ(started_command_lines(recorder.events()), std::vector<std::string>{}) << "no worker ran";
    EXPECT_EQ(private_folders(), std::vector<std::string>{}) << "no worker ran";

    delete_tree(HKEY_LOCAL_MACHINE, uninstall_list);
    ASSERT_TRUE(create_key(HKEY_LOCAL_MACHINE, uninstall_list));
    MessageBoxSeen second = install(window);
    EXPECT_EQ(second.text, "未检出到可用的设备");
    expect_idle_again(window, recorder);
    expect_uninstall_entry(places_);
    expect_shortcuts_and_desktop_copies(places_);
    EXPECT_EQ(window.close(), 0);
}

}  // namespace
