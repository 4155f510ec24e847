// The install procedure on test machines, with the real device console tool run through
// cmd. Every run of the tool records its arguments, its bitness and the bitness and file of
// the command processor that started it: a 64-bit cmd under the 32-bit program shows that
// WOW64 redirection was off for that run, and the file that it was the system's own.
#include "driver_installation.h"
#include "own_program_starts.h"
#include "pci_fixture.h"
#include "private_folder.h"
#include "system_operations.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

using namespace qztest;

namespace {

const char* const WrittenFiles[] = {"devcon.exe", "qz.cat", "qz.inf", "qz.sys"};

std::string platform() { return running_on_64bit_windows() ? "x64" : "x86"; }

std::string built_block(const std::string& file) {
    return built_program(file == "devcon.exe" ? "devcon\\" + platform() + "\\devcon.exe"
                                              : "driver\\" + platform() + "\\" + file);
}

// Where the tool and the package are written: the program's private folder, the same for
// every call in this process. (Wine keeps no access list on it, so the tests can plant and
// hold files there as an administrator's other process could.)
std::string private_folder() {
    static const std::string folder = qz::private_folder();
    return folder;
}

std::string system_folder() {
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, length);
}

bool same_path(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

void remove_written_files() {
    for (const char* file : WrittenFiles) DeleteFileA((private_folder() + file).c_str());
}

// The tool's runs, as "<arguments>" after checking that each ran with the bitness of the
// platform under a command processor of that bitness.
class ToolRuns {
public:
    ToolRuns() : folder_("driver-install-runs"), record_(folder_.file("runs.txt")) {
        SetEnvironmentVariableA("QZ_DEVCON_RECORD", record_.c_str());
    }
    ~ToolRuns() { SetEnvironmentVariableA("QZ_DEVCON_RECORD", nullptr); }

    std::vector<std::string> commands() const {
        std::vector<std::string> result;
        Bytes bytes = file_exists(record_) ? read_file(record_) : Bytes();
        std::string text(bytes.begin(), bytes.end());
        std::string expected_tail = " | tool=" + platform() + " parent=" + platform() + " ";
        for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::string line = text.substr(start, end - start);
            size_t bar = line.find(" | ");
            EXPECT_EQ(line.substr(bar, expected_tail.size()), expected_tail) << line;
            std::string parent = line.substr(bar + expected_tail.size());
            EXPECT_TRUE(same_path(parent, system_folder() + "\\cmd.exe")) << line << " (not the system's cmd)";
            result.push_back(line.substr(0, bar));
        }
        return result;
    }

private:
    ScratchFolder folder_;
    std::string record_;
};

// The command processor a plain run starts now: the 32-bit one while redirection is on.
std::string processor_of_cmd() {
    ScratchFolder folder("driver-install-cmd");
    run_and_wait("cmd /c echo %PROCESSOR_ARCHITECTURE%>\"" + folder.file("arch.txt") + "\"");
    return read_text_file(folder.file("arch.txt"));
}

void expect_written_blocks_and_paths() {
    ASSERT_FALSE(private_folder().empty());
    for (const char* file : WrittenFiles) {
        SCOPED_TRACE(file);
        EXPECT_EQ(read_file(private_folder() + file), read_file(built_block(file)));
    }
    EXPECT_EQ(qz::DeviceToolPath, private_folder() + "devcon.exe");
    EXPECT_EQ(qz::DriverInfPath, private_folder() + "qz.inf");
}

struct InstallCase {
    const char* card;
    qz::DriverInstallResult result;
    std::vector<std::string> commands;  // "update" stands for the update of `update_id`
    const char* update_id;
    const char* description_after;
};

TEST(InstallDriver, EndsForItsReasonAfterTheRunsItNeeds) {
    const std::vector<InstallCase> cases = {
        {"emu10k2-installed", qz::AlreadyInstalled, {"rescan"}, "", "qZ EMU10K2 Audio (WDM)"},
        {"other-1102", qz::NoSupportedDevice, {"rescan", "rescan"}, "", "PCI Input Device"},
        {"emu10k1", qz::Installed, {"rescan", "rescan", "update", "rescan"},
         "PCI\\VEN_1102&DEV_0002&CC_040100", "qZ EMU10K1 Audio (WDM)"},
        {"emu10k1-late", qz::Installed, {"rescan", "rescan", "update", "rescan", "rescan"},
         "PCI\\VEN_1102&DEV_0002&CC_040100", "qZ EMU10K1 Audio (WDM)"},
        // Found only at the second rescan: the one right before the hardware-identifier scan.
        {"emu10k1-found-late", qz::Installed, {"rescan", "rescan", "update", "rescan"},
         "PCI\\VEN_1102&DEV_0002&CC_040100", "qZ EMU10K1 Audio (WDM)"},
        {"emu10k1-other-class", qz::UpdateNotTaken, {"rescan", "rescan", "update", "rescan", "rescan"},
         "PCI\\VEN_1102&DEV_0002&CC_040100", "PCI Multimedia Audio Device"},
    };
    for (const InstallCase& c : cases) {
        SCOPED_TRACE(c.card);
        remove_written_files();
        PciDevices devices;
        ASSERT_TRUE(devices.add(c.card));
        ToolRuns runs;
        EXPECT_EQ(qz::install_driver(), c.result);
        std::vector<std::string> expected = c.commands;
        for (std::string& command : expected) {
            if (command == "update") command = "update " + private_folder() + "qz.inf " + c.update_id;
        }
        EXPECT_EQ(runs.commands(), expected);
        EXPECT_EQ(pci_device_description(pci_card(c.card)->instance_id), c.description_after);
        expect_written_blocks_and_paths();
    }
    if (running_on_64bit_windows()) {
        EXPECT_EQ(processor_of_cmd(), "x86\r\n");
    }
}

TEST(InstallDriver, AToolThatCannotBeWrittenEndsBeforeAnyRun) {
    remove_written_files();
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    std::string tool = private_folder() + "devcon.exe";
    // Another process's handle that shares nothing keeps the file from being written.
    qz::UniqueHandle held(CreateFileA(tool.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(held);
    qz::DeviceToolPath = "before";
    qz::DriverInfPath = "before";
    ToolRuns runs;
    EXPECT_EQ(qz::install_driver(), qz::ToolNotWritten);
    held.reset();
    EXPECT_EQ(runs.commands(), std::vector<std::string>());
    EXPECT_EQ(qz::DeviceToolPath, "before");
    EXPECT_EQ(qz::DriverInfPath, "before");
    EXPECT_FALSE(file_exists(private_folder() + "qz.inf"));
    EXPECT_EQ(pci_device_description(pci_card("emu10k1")->instance_id), "PCI Multimedia Audio Device");
}

TEST(InstallDriver, ASecondRunWritesTheFilesAndPathsAfresh) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("other-1102"));
    ASSERT_EQ(qz::install_driver(), qz::NoSupportedDevice);
    for (const char* file : WrittenFiles) write_file(private_folder() + file, "left from before");
    qz::DeviceToolPath = "C:\\elsewhere\\devcon.exe";
    qz::DriverInfPath = "C:\\elsewhere\\qz.inf";
    ToolRuns runs;
    EXPECT_EQ(qz::install_driver(), qz::NoSupportedDevice);
    EXPECT_EQ(runs.commands(), (std::vector<std::string>{"rescan", "rescan"}));
    expect_written_blocks_and_paths();
}

// A driver package planted in the private folder and held open, so that the installer cannot
// write its own: it is never handed to the tool. (On Windows only administrators could put it
// there; the hold is the second line that still stands when one did.)
TEST(InstallDriver, APlantedPackageIsNeverApplied) {
    remove_written_files();
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    Bytes inf = read_file(built_block("qz.inf"));
    std::string planted(inf.begin(), inf.end());
    for (std::size_t at; (at = planted.find("qZ EMU10K1")) != std::string::npos;) {
        planted.replace(at, 10, "qZ PLANTED");
    }
    ASSERT_NE(planted, std::string(inf.begin(), inf.end()));
    write_file(private_folder() + "qz.inf", planted);
    FixtureProcess holder("hold \"" + private_folder() + "qz.inf\"");
    ASSERT_TRUE(holder.in_place());
    ToolRuns runs;
    EXPECT_EQ(qz::install_driver(), qz::ToolNotWritten);
    EXPECT_EQ(runs.commands(), std::vector<std::string>()) << "the tool never ran";
    EXPECT_EQ(pci_device_description(pci_card("emu10k1")->instance_id), "PCI Multimedia Audio Device");
}

// Another program replaces the tool in the private folder whenever it can (Windows would let
// only administrators' programs write there). Only the installer's own tool may run: a run is
// either the real tool (recorded by it) or none.
TEST(InstallDriver, AToolReplacedBehindTheInstallersBackNeverRuns) {
    remove_written_files();
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    ScratchFolder substitute_folder("driver-install-substitute");
    // The mixer stand-in records each start beside the file it was started from.
    const std::string substitute = substitute_folder.file("substitute.exe");
    ASSERT_TRUE(CopyFileA(built_program("qzmixer.exe").c_str(), substitute.c_str(), FALSE));
    const std::string substitute_record = private_folder() + "qzmixer-commands.log";
    DeleteFileA(substitute_record.c_str());
    ToolRuns runs;
    qz::DriverInstallResult result;
    {
        FixtureProcess replacer("keep-replacing \"" + substitute + "\" \"" + private_folder() + "devcon.exe\"");
        ASSERT_TRUE(replacer.in_place());
        result = qz::install_driver();
    }
    EXPECT_FALSE(file_exists(substitute_record)) << "the substitute ran";
    EXPECT_TRUE(result == qz::Installed || result == qz::ToolNotWritten) << result;
    if (result == qz::Installed) {
        EXPECT_EQ(runs.commands(), (std::vector<std::string>{"rescan", "rescan",
                                                             "update " + private_folder() + "qz.inf PCI\\VEN_1102&DEV_0002&CC_040100",
                                                             "rescan"}));
    } else {
        EXPECT_EQ(pci_device_description(pci_card("emu10k1")->instance_id), "PCI Multimedia Audio Device");
    }
    // Once the tool has run for the last time it is let go.
    EXPECT_TRUE(DeleteFileA((private_folder() + "devcon.exe").c_str()) || !file_exists(private_folder() + "devcon.exe"));
}

// Points the current user's application-data folder somewhere else for one test.
class AppDataFolder {
public:
    explicit AppDataFolder(const std::string& path) {
        saved_ = read_value(HKEY_CURRENT_USER, UserShellFolders, "AppData");
        CreateDirectoryA(path.substr(0, path.find_last_of('\\')).c_str(), nullptr);
        CreateDirectoryA(path.c_str(), nullptr);
        set_user_folder("AppData", path);
    }
    ~AppDataFolder() {
        if (saved_.exists) write_value(HKEY_CURRENT_USER, UserShellFolders, "AppData", saved_.type, saved_.data);
    }

private:
    StoredValue saved_;
};

// The tool and the package once went to the application-data folder, whose path may hold
// blanks; with it pointed at such a folder nothing goes there now. The private folder's path
// holds no blank under Wine, so the tool's own record (its arguments as cmd split them) can
// no longer show a lost pair of quotes: the command lines handed to CreateProcessA show them,
// each naming the system's command processor by its full path.
TEST(InstallDriver, TheApplicationDataFolderIsNotUsedAndEveryPathIsQuoted) {
    const std::string app_data = "C:\\qz user\\App Data";
    AppDataFolder folder(app_data);
    char shown[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, shown, CSIDL_APPDATA, FALSE));
    ASSERT_EQ(std::string(shown), app_data);
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k2.5"));
    ToolRuns runs;
    OwnProgramStarts starts;
    ASSERT_TRUE(starts.recording());
    EXPECT_EQ(qz::install_driver(), qz::Installed);
    const std::string update = "update " + private_folder() + "qz.inf PCI\\VEN_1102&DEV_0008&CC_040100";
    EXPECT_EQ(runs.commands(), (std::vector<std::string>{"rescan", "rescan", update, "rescan"}));
    EXPECT_EQ(pci_device_description(pci_card("emu10k2.5")->instance_id), "qZ EMU10K2.5 Audio (WDM)");
    expect_written_blocks_and_paths();
    for (const char* file : WrittenFiles) EXPECT_FALSE(file_exists(app_data + "\\" + file)) << file;

    const std::string processor = "\"" + system_folder() + "\\cmd.exe\" /d /c ";
    const std::string tool = "\"" + private_folder() + "devcon.exe\"";
    const std::string rescan_line = processor + "\"" + tool + " rescan\"";
    const std::string update_line = processor + "\"" + tool + " update \"" + private_folder() +
                                    "qz.inf\" \"PCI\\VEN_1102&DEV_0008&CC_040100\"\"";
    EXPECT_EQ(starts.command_lines(), (std::vector<std::string>{rescan_line, rescan_line, update_line, rescan_line}));
}

}  // namespace
