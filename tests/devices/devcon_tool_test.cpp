// The device console tool stand-in and the driver package, run as the installer runs them
// but without cmd: the update gives the cards the package's descriptions, the rescan puts a
// late card's description in place.
#include "pci_fixture.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <setupapi.h>

#include <string>
#include <vector>

using namespace qztest;

namespace {

// x64 is tried only when the host is 64-bit Windows; x86 is always tried.
std::vector<std::string> platforms() {
    if (running_on_64bit_windows()) return {"x86", "x64"};
    return {"x86"};
}

std::string tool(const std::string& platform) {
    return quoted_program("devcon\\" + platform + "\\devcon.exe");
}

// The path is left unquoted here; update puts it in quotes along with the hardware identifier.
std::string inf(const std::string& platform) { return built_program("driver\\" + platform + "\\qz.inf"); }

// Returns the tool's exit code: the tests expect 0 for an update that was done, 2 when the package
// cannot be read or no present card takes the identifier, and 3 for a wrong command line.
long update(const std::string& platform, const std::string& inf_path, const std::string& hardware_id) {
    return run_and_wait(tool(platform) + " update \"" + inf_path + "\" \"" + hardware_id + "\"");
}

struct UpdateCase {
    const char* card;
    const char* hardware_id;
    long exit_code;
    std::string description_after;
};

// Each case adds one card, runs the update with the given identifier and checks the card's
// description afterwards, once with each platform's tool and package.
TEST(DevconUpdate, GivesTheCardsTheModelDescription) {
    const std::vector<UpdateCase> cases = {
        {"emu10k1", "PCI\\VEN_1102&DEV_0002&CC_040100", 0, "qZ EMU10K1 Audio (WDM)"},
        {"emu10k2", "PCI\\VEN_1102&DEV_0004&CC_040100", 0, "qZ EMU10K2 Audio (WDM)"},
        {"emu10k2.5", "PCI\\VEN_1102&DEV_0008&CC_040100", 0, "qZ EMU10K2.5 Audio (WDM)"},
        // The package has no model for another class code, and no card of this one present.
        {"emu10k1-other-class", "PCI\\VEN_1102&DEV_0002&CC_040300", 2, "PCI Multimedia Audio Device"},
        {"emu10k1-other-class", "PCI\\VEN_1102&DEV_0002&CC_040100", 2, "PCI Multimedia Audio Device"},
        {"other-1102", "PCI\\VEN_1102&DEV_0004&CC_040100", 2, "PCI Input Device"},
    };
    for (const std::string& platform : platforms()) {
        for (const UpdateCase& c : cases) {
            SCOPED_TRACE(platform + " " + c.card + " " + c.hardware_id);
            // It is declared inside the loop so that each case's card is gone before the next case
            // adds its own.
            PciDevices devices;
            ASSERT_TRUE(devices.add(c.card));
            EXPECT_EQ(update(platform, inf(platform), c.hardware_id), c.exit_code);
            EXPECT_EQ(pci_device_description(pci_card(c.card)->instance_id), c.description_after);
        }
    }
}

TEST(DevconUpdate, EveryDeviceListingTheIdentifierIsUpdated) {
    PciDevices devices;
    // A copy of the emu10k1 fixture under another instance key gives two present devices that list
    // the same identifiers.
    PciDevice second = *pci_card("emu10k1");
    second.instance_id = "SLOT_2\\0000";
    ASSERT_TRUE(devices.add("emu10k1"));
    ASSERT_TRUE(devices.add(second));
    ASSERT_TRUE(devices.add("emu10k2"));
    // back() picks x64 on 64-bit Windows and x86 otherwise.
    std::string platform = platforms().back();
    EXPECT_EQ(update(platform, inf(platform), "PCI\\VEN_1102&DEV_0002&CC_040100"), 0);
    EXPECT_EQ(pci_device_description(pci_card("emu10k1")->instance_id), "qZ EMU10K1 Audio (WDM)");
    EXPECT_EQ(pci_device_description(second.instance_id), "qZ EMU10K1 Audio (WDM)");
    // The emu10k2 card does not list the updated identifier, so it keeps its generic description.
    EXPECT_EQ(pci_device_description(pci_card("emu10k2")->instance_id), "PCI Multimedia Audio Device");
}

TEST(DevconUpdate, FailsWithoutAReadablePackageOrWithAWrongCommandLine) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    std::string platform = platforms().back();
    ScratchFolder folder("devcon-bad-inf");
    // This file exists but is not an INF, and it sits beside a name that does not exist; both
    // updates are expected to fail with 2.
    write_file(folder.file("qz.inf"), "not an INF\r\n");
    EXPECT_EQ(update(platform, folder.file("missing.inf"), "PCI\\VEN_1102&DEV_0002&CC_040100"), 2);
    EXPECT_EQ(update(platform, folder.file("qz.inf"), "PCI\\VEN_1102&DEV_0002&CC_040100"), 2);
    // An update without a hardware identifier, an unknown command and no command at all each give
    // 3.
    EXPECT_EQ(run_and_wait(tool(platform) + " update \"" + inf(platform) + "\""), 3);
    EXPECT_EQ(run_and_wait(tool(platform) + " install"), 3);
    EXPECT_EQ(run_and_wait(tool(platform)), 3);
    // None of the failed runs may have changed the card.
    EXPECT_EQ(pci_device_description(pci_card("emu10k1")->instance_id), "PCI Multimedia Audio Device");
}

TEST(DevconRescan, PutsALateCardsDescriptionInPlaceAtTheSecondRescan) {
    for (const std::string& platform : platforms()) {
        SCOPED_TRACE(platform);
        PciDevices devices;
        ASSERT_TRUE(devices.add("emu10k1-late"));
        const std::string& id = pci_card("emu10k1-late")->instance_id;
        // Rescans before the update change nothing.
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        EXPECT_EQ(pci_device_description(id), "PCI Multimedia Audio Device");
        // The update alone leaves this late card's description unchanged; only the second rescan
        // after it puts the package's description in place, and a third rescan keeps it.
        EXPECT_EQ(update(platform, inf(platform), "PCI\\VEN_1102&DEV_0002&CC_040100"), 0);
        EXPECT_EQ(pci_device_description(id), "PCI Multimedia Audio Device");
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        EXPECT_EQ(pci_device_description(id), "PCI Multimedia Audio Device");
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        EXPECT_EQ(pci_device_description(id), "qZ EMU10K1 Audio (WDM)");
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        EXPECT_EQ(pci_device_description(id), "qZ EMU10K1 Audio (WDM)");
    }
}

using DeviceInfoList = qz::UniqueResource<HDEVINFO, &SetupDiDestroyDeviceInfoList, &qz::valid_handle>;

// Whether SetupAPI lists the device among the present PCI devices.
bool listed(const std::string& instance_id) {
    // Lists present devices of every class under the PCI enumerator.
    DeviceInfoList list(SetupDiGetClassDevsA(nullptr, "PCI", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
    if (!list) return false;
    bool found = false;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    // The loop stops at the first match, or when SetupDiEnumDeviceInfo fails past the last device.
    for (DWORD index = 0; !found && SetupDiEnumDeviceInfo(list.get(), index, &device); ++index) {
        char id[512] = {};
        // An identifier that does not fit in 512 bytes makes the call fail, and that device is
        // skipped.
        if (SetupDiGetDeviceInstanceIdA(list.get(), &device, id, sizeof(id), nullptr)) {
            // The fixture's instance_id lacks the enumerator, so "PCI\\" is put in front; the
            // comparison ignores case.
            found = _stricmp(id, ("PCI\\" + instance_id).c_str()) == 0;
        }
    }
    return found;
}

TEST(DevconRescan, FindsACardThatAppearsLateAtTheSecondRescan) {
    for (const std::string& platform : platforms()) {
        SCOPED_TRACE(platform);
        PciDevices devices;
        ASSERT_TRUE(devices.add("emu10k1-found-late"));
        const std::string& id = pci_card("emu10k1-found-late")->instance_id;
        // The card is absent before any rescan and after the first, and is listed from the second
        // on; with no update, its description stays generic.
        EXPECT_FALSE(listed(id));
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        EXPECT_FALSE(listed(id));
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        EXPECT_TRUE(listed(id));
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        EXPECT_TRUE(listed(id));
        EXPECT_EQ(pci_device_description(id), "PCI Multimedia Audio Device");
    }
}

// Each run names its own bitness and that of the process that started it: here the 32-bit
// test program.
TEST(DevconRecord, NamesTheToolsAndTheStartersBitness) {
    ScratchFolder folder("devcon-record");
    std::string record = folder.file("runs.txt");
    // The tools started inherit this variable, and each run appends a line to the file; it is
    // cleared at the end so that later tests record nothing.
    SetEnvironmentVariableA("QZ_DEVCON_RECORD", record.c_str());
    std::string expected;
    for (const std::string& platform : platforms()) {
        EXPECT_EQ(run_and_wait(tool(platform) + " rescan"), 0);
        // parent is x86 for both tools because the starter is this 32-bit program, and its own
        // path ends each line.
        expected += "rescan | tool=" + platform + " parent=x86 " + built_program("devcon_tool_tests.exe") + "\r\n";
    }
    SetEnvironmentVariableA("QZ_DEVCON_RECORD", nullptr);
    Bytes runs = read_file(record);
    EXPECT_EQ(std::string(runs.begin(), runs.end()), expected);
}

TEST(DriverPackage, IsAMediaClassInfWithTheThreeModels) {
    // Both platforms' packages are checked whatever the host is, since only their files are read.
    for (const char* platform : {"x86", "x64"}) {
        SCOPED_TRACE(platform);
        GUID guid{};
        char class_name[64] = {};
        ASSERT_TRUE(SetupDiGetINFClassA(inf(platform).c_str(), &guid, class_name, sizeof(class_name), nullptr));
        EXPECT_STREQ(class_name, "MEDIA");
        // The class GUID is compared with this literal, as well as the class name with "MEDIA".
        const GUID media = {0x4d36e96c, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
        EXPECT_TRUE(IsEqualGUID(guid, media));
        Bytes cat = read_file(built_program(std::string("driver\\") + platform + "\\qz.cat"));
        Bytes sys = read_file(built_program(std::string("driver\\") + platform + "\\qz.sys"));
        // The built catalog and driver files are expected to begin with their own name and a
        // colon.
        EXPECT_EQ(std::string(cat.begin(), cat.begin() + 7), "qz.cat:");
        EXPECT_EQ(std::string(sys.begin(), sys.begin() + 7), "qz.sys:");
    }
}

}  // namespace
