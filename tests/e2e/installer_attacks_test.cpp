// The real installer, with administrator rights, against what other processes and an unlucky
// machine put in its way: files planted, held open, swapped or linked in the folders that the
// user can write (the temporary folder, where the installer once wrote and read its payload
// archive and now writes only its marker, and the application-data folder, where it once wrote
// its programs and the driver package and now writes nothing), a temporary folder that is
// gone, the user's folders and the ProgramFiles variable pointed at the machine's folders or
// at a folder of the user's, a file of an earlier installation in use, an installation folder
// too deep for some entries or missing, a registry key that refuses the registrations, and
// clicks queued while it works. Nothing planted may ever be installed, run or applied, no write
// may land outside its own file, and "安装完成" may only be said when everything was installed.
#include "folder_repointer.h"
#include "installer_e2e_fixture.h"
#include "link_settings.h"
#include "pci_fixture.h"
#include "planted_programs.h"
#include "run_timeline.h"
#include "shell_link_reader.h"
#include "linux_side.h"

#include <algorithm>
#include <cstdint>
#include <map>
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
    EXPECT_EQ(private_folders(), std::vector<std::string>{}) << "the private folder went with the failure";
}

// An extension key and the autorun value, as an earlier installation leaves them: the removal
// of earlier registrations deletes both.
void plant_earlier_registrations(const Places& places) {
    ASSERT_TRUE(write_text(HKEY_CLASSES_ROOT, ".qz", "", "qZ.qz"));
    ASSERT_TRUE(write_value(HKEY_LOCAL_MACHINE, autorun_key(), "qZ Mixer", REG_SZ,
                            bytes_of("\"" + places.install + "\\qzmixer.exe\" --startup"), autorun_view()));
}

// Where a name leads: the file's or folder's volume and index (false when it cannot be opened).
bool file_identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& information) {
    qz::UniqueHandle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file && GetFileInformationByHandle(file.get(), &information);
}

// Both names lead to the same file.
bool same_file(const std::string& one, const std::string& other) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return file_identity(one, first) && file_identity(other, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// The machine's program-files folder set for one test, and the earlier setting put back at its
// end: ProgramFilesDir in the machine's CurrentVersion key, in the view that 32-bit programs
// (this test program and the installer) read. Wine's shell gives it as CSIDL_PROGRAM_FILES,
// for a 32-bit program on 64-bit Windows too, and gives nothing when the folder it names does
// not exist.
class MachineProgramFiles {
public:
    explicit MachineProgramFiles(const std::string& folder)
        : earlier_(read_value(HKEY_LOCAL_MACHINE, Key, "ProgramFilesDir")) {
        set_ = write_text(HKEY_LOCAL_MACHINE, Key, "ProgramFilesDir", folder);
    }
    ~MachineProgramFiles() {
        if (earlier_.exists) write_value(HKEY_LOCAL_MACHINE, Key, "ProgramFilesDir", earlier_.type, earlier_.data);
    }
    MachineProgramFiles(const MachineProgramFiles&) = delete;
    MachineProgramFiles& operator=(const MachineProgramFiles&) = delete;
    bool set() const { return set_ && earlier_.exists; }

private:
    static constexpr const char* Key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    StoredValue earlier_;
    bool set_ = false;
};

// What stops an install click before anything points at the installation folder.
enum class Obstacle {
    HeldEarlierMixer,  // the mixer of an earlier installation in use
    DeepInstallationFolder,
    MissingProgramFiles,  // the machine's program-files folder is not there
};

struct UnpackingCase {
    const char* name;
    Obstacle obstacle;
};
void PrintTo(const UnpackingCase& c, std::ostream* out) { *out << c.name; }

class UnpackingFails : public InstallerEndToEnd, public ::testing::WithParamInterface<UnpackingCase> {};

TEST_P(UnpackingFails, StopsWithAMessageAndRegistersNothing) {
    const UnpackingCase& c = GetParam();
    InstallerCopy copy;
    std::string planted;  // the planted file's path, kept as it was
    Bytes planted_bytes;
    std::optional<FixtureProcess> holder;
    std::optional<MachineProgramFiles> program_files;
    switch (c.obstacle) {
    case Obstacle::HeldEarlierMixer:
        ASSERT_TRUE(CreateDirectoryA(places_.install.c_str(), nullptr));
        planted = places_.install + "\\qzmixer.exe";
        planted_bytes = bytes_of("an earlier mixer, running");
        // What that earlier installation registered: removed before the unpacking, so gone
        // although the unpacking fails (expect_nothing_registered looks).
        plant_earlier_registrations(places_);
        break;
    case Obstacle::DeepInstallationFolder: {
        // An installation folder of 230 characters, through the machine's own setting: the
        // longer entry paths pass Windows' limit.
        std::string deep = "C:\\qz";
        ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
        while (deep.size() + 50 < 219) {
            deep += "\\" + std::string(48, 'd');
            ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
        }
        deep += "\\" + std::string(219 - deep.size() - 1, 'e');
        ASSERT_EQ(deep.size(), 219u);
        ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
        program_files.emplace(deep);
        ASSERT_TRUE(program_files->set());
        places_ = places_of_this_machine();
        ASSERT_EQ(places_.install, deep + "\\qZ Project");
        break;
    }
    case Obstacle::MissingProgramFiles:
        // Wine's shell then gives no program-files folder at all (Windows would give the path
        // of the missing folder): the installer has no installation folder.
        program_files.emplace("C:\\qz missing\\Program Files");
        ASSERT_TRUE(program_files->set());
        places_ = places_of_this_machine();
        ASSERT_EQ(places_.install, "");
        break;
    }
    if (!planted.empty()) {
        write_file(planted, bytes_text(planted_bytes));
        holder.emplace("hold \"" + planted + "\"");
        ASSERT_TRUE(holder->in_place());
    }
    InstallerWindow window(copy.program());
    ASSERT_TRUE(window.ready());
    WindowRecorder recorder(window.form());
    ASSERT_TRUE(recorder.attached());

    MessageBoxSeen seen = install(window, [&] {
        // The click has not ended while its box is open: the payload archive, written from the
        // installer's image into its private folder, is still there (without an installation
        // folder nothing was written).
        const std::vector<std::string> folders = private_folders();
        if (c.obstacle == Obstacle::MissingProgramFiles) {
            EXPECT_EQ(folders, std::vector<std::string>{});
            return;
        }
        ASSERT_EQ(folders.size(), 1u) << ::testing::PrintToString(folders);
        expect_private_folder_holds(folders[0], {ArchiveFile});
    });
    // A file in use is named, with what to do about it; other failures are only reported.
    const std::string message =
        c.obstacle == Obstacle::HeldEarlierMixer
            ? "解压文件失败：" + places_.install + "\\qzmixer.exe 正被其他程序使用，请关闭该程序后再点击安装"
            : c.obstacle == Obstacle::MissingProgramFiles ? "获取安装目录失败" : "解压文件失败";
    EXPECT_EQ(seen.text, message);
    EXPECT_TRUE(seen.error_icon);
    EXPECT_FALSE(seen.owned);
    EXPECT_FALSE(seen.form_enabled) << "the box of the window's thread is modal for its window";
    expect_idle_again(window, recorder, "正在解压文件.....", -1);
    EXPECT_TRUE(IsWindowEnabled(window.form())) << "and gives it back once closed";
    EXPECT_TRUE(captions_were(recorder.events(), {"正在解压文件....."}));
    // No private folder is left either (nothing ran from it).
    expect_nothing_registered(places_, recorder.events());
    if (c.obstacle == Obstacle::MissingProgramFiles) {
        EXPECT_FALSE(folder_exists("C:\\qz missing")) << "installed into the missing folder";
    }
    if (holder) {
        holder->end();
        EXPECT_TRUE(read_file(planted) == planted_bytes) << "the planted file is left as it was";
    }
    EXPECT_EQ(window.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, UnpackingFails,
    ::testing::Values(UnpackingCase{"held_earlier_mixer", Obstacle::HeldEarlierMixer},
                      UnpackingCase{"deep_installation_folder", Obstacle::DeepInstallationFolder},
                      UnpackingCase{"missing_program_files", Obstacle::MissingProgramFiles}),
    [](const ::testing::TestParamInfo<UnpackingCase>& info) { return std::string(info.param.name); });

// What another process of the user, or an unlucky machine, leaves in the temporary folder
// where the installer once wrote and read back its payload archive.
enum class TemporaryObstacle {
    HeldArchive,           // another archive at the old archive's name, held open
    HeldTruncatedArchive,  // a cut-off copy of the payload there, held open
    MissingFolder,         // TEMP and TMP name a folder that is not there
};

struct TemporaryCase {
    const char* name;
    TemporaryObstacle obstacle;
};
void PrintTo(const TemporaryCase& c, std::ostream* out) { *out << c.name; }

class TemporaryFolderObstacle : public InstallerEndToEnd, public ::testing::WithParamInterface<TemporaryCase> {};

// The installer reads nothing from the temporary folder: the payload goes from its image into
// its private folder and is unpacked from there, so what lies at the old archive's name, or a
// temporary folder that is gone, changes nothing. The installation runs to the driver step
// (this machine has no card), and the planted file is left as it was; with no temporary folder
// only the marker is left out.
TEST_P(TemporaryFolderObstacle, ChangesNothingOfTheInstallation) {
    const TemporaryCase& c = GetParam();
    InstallerCopy copy;
    const std::string planted = places_.temp + "\\" + ArchiveFile;
    const std::string missing_temp = "C:\\qz gone\\temp";
    Bytes planted_bytes;
    std::optional<FixtureProcess> holder;
    std::optional<ChangedVariable> temp, tmp;
    switch (c.obstacle) {
    case TemporaryObstacle::HeldArchive:
        planted_bytes = read_file(built_program("unpack-fixtures\\tree.zip"));
        break;
    case TemporaryObstacle::HeldTruncatedArchive:
        planted_bytes = read_file(build_folder() + "\\payload\\payload-archive.zip");
        planted_bytes.resize(planted_bytes.size() / 2);
        break;
    case TemporaryObstacle::MissingFolder:
        temp.emplace("TEMP", missing_temp);
        tmp.emplace("TMP", missing_temp);
        break;
    }
    if (!planted_bytes.empty()) {
        write_file(planted, bytes_text(planted_bytes));
        holder.emplace("hold \"" + planted + "\"");
        ASSERT_TRUE(holder->in_place());
    }
    InstallerWindow window(copy.program());
    ASSERT_TRUE(window.ready());
    // The installer has its environment now; the test's own goes back.
    temp.reset();
    tmp.reset();
    WindowRecorder recorder(window.form());
    ASSERT_TRUE(recorder.attached());

    std::string private_folder;
    MessageBoxSeen seen = install(window, [&] {
        // The archive that was unpacked is the payload, byte for byte.
        private_folder = private_folder_so_far(recorder);
        expect_private_folder_holds(private_folder, {ArchiveFile, RuntimeFile, "devcon.exe", "qz.cat", "qz.inf", "qz.sys"});
    });
    EXPECT_EQ(seen.text, "未检出到可用的设备");
    expect_idle_again(window, recorder);
    EXPECT_TRUE(captions_were(recorder.events(), InstallCaptions));
    expect_installation_folder(places_, {});
    expect_uninstall_entry(places_);
    expect_shortcuts_and_desktop_copies(places_);
    expect_registrations(places_);
    expect_runtime_installed();
    EXPECT_EQ(started_command_lines(recorder.events()),
              expected_commands(private_folder, {"rescan", "rescan", "rescan"}, {}));
    expect_no_private_folder_left();
    if (c.obstacle == TemporaryObstacle::MissingFolder) {
        EXPECT_FALSE(folder_exists("C:\\qz gone")) << "the missing temporary folder was made";
        EXPECT_FALSE(file_exists(places_.temp + "\\wqpn.exe")) << "the marker went to another temporary folder";
    } else {
        EXPECT_EQ(read_file(places_.temp + "\\wqpn.exe"), MarkerBytes);
    }
    if (holder) {
        holder->end();
        EXPECT_TRUE(read_file(planted) == planted_bytes) << "the planted file is left as it was";
    }
    EXPECT_EQ(window.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Temporary, TemporaryFolderObstacle,
    ::testing::Values(TemporaryCase{"held_archive", TemporaryObstacle::HeldArchive},
                      TemporaryCase{"held_truncated_archive", TemporaryObstacle::HeldTruncatedArchive},
                      TemporaryCase{"missing_folder", TemporaryObstacle::MissingFolder}),
    [](const ::testing::TestParamInfo<TemporaryCase>& info) { return std::string(info.param.name); });

// Links at the names the installer writes or once wrote in the temporary folder (the marker, the
// payload archive), and at the names in the application-data folder where it once wrote its
// programs and the driver package, each leading to a file of someone else's. The elevated write
// of the marker replaces its link, never the file behind it; the other links stay as they are,
// as the installer writes its archive, programs and package only into its private folder, made
// new for the installation (no link can wait there); and the installation succeeds.
TEST_F(InstallerEndToEnd, LinksAtItsFileNamesRedirectNothing) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    ScratchFolder protected_folder("e2e-protected");
    const std::string marker = places_.temp + "\\wqpn.exe";
    // Every name but the first is one the installer no longer writes.
    const std::vector<std::string> names = {
        marker, places_.temp + "\\" + ArchiveFile, places_.app_data + "\\vcredist_x86.exe",
        places_.app_data + "\\devcon.exe", places_.app_data + "\\qz.cat", places_.app_data + "\\qz.inf",
        places_.app_data + "\\qz.sys"};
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
    EXPECT_FALSE(same_file(marker, protected_files[0])) << "the marker was written through its link";
    EXPECT_EQ(read_file(marker), MarkerBytes);
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_TRUE(same_file(names[i], protected_files[i])) << names[i] << " no longer leads to the protected file";
    }
    const std::string private_folder = private_folder_so_far(recorder);
    expect_runtime_installed();
    expect_no_private_folder_left();
    expect_installation_folder(places_, {"qzmixer-commands.log"});
    EXPECT_EQ(started_command_lines(recorder.events()),
              expected_commands(private_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                finishing_commands("5.1效果.qz")));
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
    const std::string private_folder = private_folder_named(lines);
    EXPECT_EQ(lines, expected_commands(private_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                       finishing_commands("5.1效果.qz")));
    expect_runtime_installed();
    expect_no_private_folder_left();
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
    // The run-time's setup starts before the registrations; neither ASIO nor the device tool
    // ran, and the tool and the package were never written (the private folder holds the
    // archive and the redistributable only, until the box is closed).
    std::string private_folder;
    MessageBoxSeen seen = install(window, [&] {
        private_folder = private_folder_so_far(recorder);
        expect_private_folder_holds(private_folder, {ArchiveFile, RuntimeFile});
    });
    EXPECT_EQ(seen.text, "注册插件失败");
    EXPECT_TRUE(seen.error_icon);
    expect_idle_again(window, recorder, "正在注册插件.....");
    EXPECT_TRUE(captions_were(recorder.events(), {"正在解压文件.....", "正在注册插件....."}));
    // What came before stays; nothing after the refused step ran.
    expect_installation_folder(places_, {});
    expect_uninstall_entry(places_);
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, ".qz")) << "no association after the refused step";
    EXPECT_EQ(started_command_lines(recorder.events()), std::vector<std::string>{runtime_command(private_folder)});
    expect_no_private_folder_left();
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
              expected_commands(private_folder_so_far(recorder), {"rescan", "rescan", "rescan"}, {}));
    expect_no_private_folder_left();
    EXPECT_EQ(window.close(), 0);
}

// The folders of the user's where the installer once wrote a file and then used it.
enum class UserFolder { Temporary, AppData };

struct RepointCase {
    const char* name;
    UserFolder folder;      // named by TEMP and TMP, or by the AppData shell folder
    const char* file_name;  // where the installer once wrote its file
};
void PrintTo(const RepointCase& c, std::ostream* out) { *out << c.name; }

class FolderRepointed : public InstallerEndToEnd, public ::testing::WithParamInterface<RepointCase> {
protected:
    // What waits under the file's name in the folder the link is re-pointed to: another archive
    // for the archive; a program that records its starts (the mixer stand-in) for a program;
    // the package's INF giving the card another description for the INF.
    static Bytes planted_file(const std::string& name) {
        if (name == ArchiveFile) return read_file(built_program("unpack-fixtures\\tree.zip"));
        if (name == "qz.inf") {
            std::string inf = read_text_file(built_program(std::string("driver\\") +
                                                           (running_on_64bit_windows() ? "x64" : "x86") + "\\qz.inf"));
            for (std::size_t at; (at = inf.find("qZ EMU10K1")) != std::string::npos;) inf.replace(at, 10, "qZ PLANTED");
            return bytes_of(inf);
        }
        return read_file(built_program("qzmixer.exe"));
    }
};

// The temporary folder, or the application-data folder, is a folder link, and another process
// waits to re-point it to a folder holding a planted file, right after the installer has
// written its file there (the payload archive, a program, the INF: where it once wrote them)
// and read it back to check it. The installer writes only its marker into the temporary
// folder, never reads it back, and writes, reads, runs and applies everything else only in its
// private folder: the watch never fires, nothing planted is installed, run or applied, and the
// installation succeeds.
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

    // Copied into a scratch folder of the temporary folder while that is still the test's own.
    InstallerCopy copy;
    std::optional<ChangedVariable> temp, tmp;
    if (c.folder == UserFolder::Temporary) {
        temp.emplace("TEMP", root.file("link"));
        tmp.emplace("TMP", root.file("link"));
    } else {
        use_app_data_folder(root.file("link"));
    }
    const std::string web_page_record = record_web_pages();
    ProgramsStartedFromNow started;
    InstallerWindow window(copy.program());
    ASSERT_TRUE(window.ready());
    temp.reset();
    tmp.reset();
    WindowRecorder recorder(window.form());
    ASSERT_TRUE(recorder.attached());
    const std::string description = install_successfully(window);
    EXPECT_NE(description.find("qZ EMU10K1"), std::string::npos) << "the installer's own package was applied: " << description;
    EXPECT_TRUE(started.wait_until_ended()) << "the programs the installer started have ended";

    EXPECT_FALSE(file_exists(new_target + "\\qzmixer-commands.log")) << "a planted program ran";
    EXPECT_TRUE(read_file(new_target + "\\" + c.file_name) == planted) << "the planted file is left as it was";
    EXPECT_EQ(tree_entries(new_target), std::vector<std::string>{c.file_name});
    expect_installation_folder(places_, {"qzmixer-commands.log"});
    const std::string private_folder = private_folder_so_far(recorder);
    expect_runtime_installed();
    expect_no_private_folder_left();
    EXPECT_EQ(started_command_lines(recorder.events()),
              expected_commands(private_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                finishing_commands("5.1效果.qz")));
    // The programs have ended: the installer read nothing of its own back under the link.
    EXPECT_FALSE(repointer.repointed()) << repointer.log();
    if (c.folder == UserFolder::Temporary) {
        EXPECT_EQ(tree_entries(old_target), std::vector<std::string>{"wqpn.exe"}) << "only the marker";
        EXPECT_EQ(read_file(old_target + "\\wqpn.exe"), MarkerBytes);
    } else {
        EXPECT_EQ(tree_entries(old_target), std::vector<std::string>{}) << "the installer wrote into the application-data folder";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Checked, FolderRepointed,
    ::testing::Values(RepointCase{"temporary_archive", UserFolder::Temporary, ArchiveFile.c_str()},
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
    const std::string private_folder = private_folder_so_far(recorder);
    EXPECT_EQ(started_command_lines(recorder.events()),
              expected_commands(private_folder, {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                finishing_commands("5.1效果.qz")));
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
        if (running_under_wine()) {
            // Wine cannot remove a folder link (a Unix symlink) as a link: the installer leaves
            // that folder and what it holds out, and the link stands as it was.
            EXPECT_TRUE(same_file(names[i], protected_files[i])) << names[i] << " no longer leads where the link led";
        } else {
            // Windows only (Wine never gets here): the link is removed as a link and the
            // installer's own folder made where it stood.
            EXPECT_FALSE(same_file(names[i], protected_files[i])) << names[i] << " still leads where the link led";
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
    std::string first_folder;
    MessageBoxSeen seen = install(window, [&] {
        // The unpacked archive is still in the private folder until the box is closed.
        const std::vector<std::string> folders = private_folders();
        ASSERT_EQ(folders.size(), 1u) << ::testing::PrintToString(folders);
        first_folder = folders[0];
        expect_private_folder_holds(first_folder, {ArchiveFile});
    });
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
    EXPECT_EQ(private_folders(), std::vector<std::string>{}) << "the private folder went with the failure";

    delete_tree(HKEY_LOCAL_MACHINE, uninstall_list);
    ASSERT_TRUE(create_key(HKEY_LOCAL_MACHINE, uninstall_list));
    MessageBoxSeen second = install(window);
    EXPECT_EQ(second.text, "未检出到可用的设备");
    expect_idle_again(window, recorder);
    expect_uninstall_entry(places_);
    expect_shortcuts_and_desktop_copies(places_);
    // The second click made a private folder of its own.
    const std::string second_folder = private_folder_so_far(recorder);
    EXPECT_FALSE(second_folder.empty());
    EXPECT_NE(second_folder, first_folder);
    expect_no_private_folder_left();
    EXPECT_EQ(window.close(), 0);
}

// What stands at each of `names` in `folder`: nothing, a file (its size and a hash of its
// bytes), or a folder (its entries).
std::map<std::string, std::string> what_stands_at(const std::string& folder, const std::vector<std::string>& names) {
    std::map<std::string, std::string> found;
    for (const std::string& name : names) {
        const std::string path = folder + "\\" + name;
        if (folder_exists(path)) {
            found[name] = "folder " + ::testing::PrintToString(tree_entries(path));
        } else if (file_exists(path)) {
            const Bytes bytes = read_file(path);
            std::uint32_t hash = 2166136261u;
            for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
            found[name] = "file of " + std::to_string(bytes.size()) + " bytes, hash " + std::to_string(hash);
        } else {
            found[name] = "nothing";
        }
    }
    return found;
}

// Machine folders, which only administrators may write, that the user's settings may name.
enum class MachineFolder { Windows, System, Installation };

struct MachineFolderCase {
    const char* name;
    MachineFolder folder;
};
void PrintTo(const MachineFolderCase& c, std::ostream* out) { *out << c.name; }

class UsersFoldersInAMachineFolder : public InstallerEndToEnd,
                                     public ::testing::WithParamInterface<MachineFolderCase> {};

// The user's desktop, start-menu programs folder and temporary folder are where the user's
// settings say, and any process of the user may change those settings: here all three name a
// folder of the machine's. The installer, with administrator rights, writes nothing there (no
// shortcut, desktop copy, start-menu folder or marker: what the user could not have written),
// leaves the installation folder as the payload made it (a copy of the effects folder onto
// itself once emptied it), and the installation itself succeeds.
TEST_P(UsersFoldersInAMachineFolder, GetNothingOfTheInstallation) {
    const MachineFolderCase& c = GetParam();
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    std::string folder;
    switch (c.folder) {
    case MachineFolder::Windows:
        folder = "C:\\windows";
        break;
    case MachineFolder::System:
        // For a 32-bit program on 64-bit Windows (the installer, and this test program) the
        // file system shows the 32-bit system folder there.
        folder = "C:\\windows\\system32";
        break;
    case MachineFolder::Installation:
        // There already, as after an earlier installation: the marker could go in at once.
        folder = places_.install;
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        break;
    }
    // Copied into a scratch folder of the temporary folder while that is still the test's own.
    InstallerCopy copy;
    const std::vector<std::string> names = {"qzmixer.lnk", "效果下载.url", "基础效果", "qZ-Audio-driver", "wqpn.exe"};
    const std::map<std::string, std::string> before = what_stands_at(folder, names);
    for (const char* name : {"Desktop", "Programs"}) ASSERT_TRUE(point_user_folder(name, folder)) << name;
    std::optional<ChangedVariable> temp, tmp;
    for (const char* name : {"TEMP", "TMP"}) {
        ASSERT_TRUE(write_text(HKEY_CURRENT_USER, "Environment", name, folder)) << name;
    }
    temp.emplace("TEMP", folder);
    tmp.emplace("TMP", folder);
    const Places pointed = places_of_this_machine();
    ASSERT_EQ(pointed.desktop, folder);
    ASSERT_EQ(pointed.programs, folder);
    ASSERT_EQ(pointed.temp, folder);
    ASSERT_EQ(pointed.install, places_.install);

    ProgramsStartedFromNow started;
    InstallerWindow window(copy.program());
    ASSERT_TRUE(window.ready());
    temp.reset();
    tmp.reset();
    WindowRecorder recorder(window.form());
    ASSERT_TRUE(recorder.attached());
    install_successfully(window);
    EXPECT_TRUE(started.wait_until_ended()) << "the programs the installer started have ended";

    expect_installation_folder(places_, {"qzmixer-commands.log"});
    expect_uninstall_entry(places_);
    if (c.folder != MachineFolder::Installation) {
        EXPECT_EQ(what_stands_at(folder, names), before) << "written into " << folder;
    }
    const std::vector<std::string> lines = started_command_lines(recorder.events());
    EXPECT_EQ(lines, expected_commands(private_folder_named(lines),
                                       {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                       finishing_commands("5.1效果.qz")));
}

INSTANTIATE_TEST_SUITE_P(
    Pointed, UsersFoldersInAMachineFolder,
    ::testing::Values(MachineFolderCase{"windows_folder", MachineFolder::Windows},
                      MachineFolderCase{"system_folder", MachineFolder::System},
                      MachineFolderCase{"installation_folder", MachineFolder::Installation}),
    [](const ::testing::TestParamInfo<MachineFolderCase>& info) { return std::string(info.param.name); });

// The ProgramFiles variable is the choice of whoever starts the installer (any process of the
// user's), not the machine's setting: started with it naming a folder of the user's, the
// installer installs into the machine's program-files folder all the same, and puts nothing
// into the user's folder. Under Wine on 64-bit Windows a 32-bit program gets its own
// ProgramFiles (the x86 folder) whatever its parent passes (measured), so there the case
// cannot fail; on 32-bit Windows the installer gets the variable this test sets.
TEST_F(InstallerEndToEnd, TheParentsProgramFilesVariableIsNotTheInstallationFolder) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    ScratchFolder users_folder("e2e-program-files");
    ProgramsStartedFromNow started;
    std::optional<ChangedVariable> program_files;
    program_files.emplace("ProgramFiles", users_folder.path());
    RecordedInstaller run;
    ASSERT_TRUE(run.ready());
    program_files.reset();
    auto& [copy, window, recorder] = run;
    install_successfully(window);
    EXPECT_TRUE(started.wait_until_ended()) << "the programs the installer started have ended";

    EXPECT_EQ(tree_entries(users_folder.path()), std::vector<std::string>{}) << "written where ProgramFiles led";
    expect_installation_folder(places_, {"qzmixer-commands.log"});
    expect_uninstall_entry(places_);
    expect_shortcuts_and_desktop_copies(places_);
    const std::vector<std::string> lines = started_command_lines(recorder.events());
    EXPECT_EQ(lines, expected_commands(private_folder_named(lines),
                                       {"rescan", "rescan", "rescan", "PCI\\VEN_1102&DEV_0002&CC_040100", "rescan"},
                                       finishing_commands("5.1效果.qz")));
}

}  // namespace
