// The three PCI scans on test machines made of fixture devices. The prefix's own
// "Wine Adapter" is always present too, with a one-identifier list.
#include "device_scans.h"
#include "pci_fixture.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <setupapi.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qztest;

namespace {

// This is what the two string scans return when nothing matches; detect_channel_layout gives 0
// then.
constexpr char NotFound[] = "Not found";
// These are the identifiers find_supported_hardware_id is expected to return: 0002 goes with
// layout 51, and 0004 and 0008 go with 71.
constexpr char Id0002[] = "PCI\\VEN_1102&DEV_0002&CC_040100";
constexpr char Id0004[] = "PCI\\VEN_1102&DEV_0004&CC_040100";
constexpr char Id0008[] = "PCI\\VEN_1102&DEV_0008&CC_040100";

// A named card placed in the enumeration by its key name: "SLOT_1" comes before "SLOT_2",
// and both before the Wine adapter and the cards under their real "VEN_..." names.
PciDevice in_slot(const char* slot, const char* card) {
    // The fixture card is copied and only its instance key changes, so its description and
    // identifiers stay the card's own.
    PciDevice device = *pci_card(card);
    device.instance_id = std::string(slot) + "\\0000";
    return device;
}

// The device is taken by value, so the fixture's card is left as it was.
PciDevice with_description(PciDevice device, std::string description) {
    device.description = std::move(description);
    return device;
}

// Builds a device from nothing: an instance key in the given slot, then the description and the
// identifier list, in that order.
PciDevice plain_device(const char* slot, std::string description, std::vector<std::string> ids) {
    return PciDevice{std::string(slot) + "\\0000", std::move(description), std::move(ids)};
}

// installed, hardware_id and layout are what find_installed_device, find_supported_hardware_id and
// detect_channel_layout must return for the case's devices.
struct ScanCase {
    const char* name;
    std::vector<PciDevice> devices;
    std::string installed;
    std::string hardware_id;
    qz::ChannelLayout layout;
};

// A GBK character whose second byte is "q" (0x81 0x71), followed by "Z".
const std::string QAsTrailByte = "声卡\x81q" "Z";

std::vector<ScanCase> scan_cases() {
    const PciDevice& emu10k1 = *pci_card("emu10k1");
    const PciDevice& emu10k2 = *pci_card("emu10k2");
    const PciDevice& emu10k25 = *pci_card("emu10k2.5");
    // The table's answers show the rules the scans are held to. The later of two matching devices
    // wins. The family word qZ counts only in that exact case and where it starts a character,
    // never inside a two-byte one. Card identifiers count only in capitals, and only the first
    // identifier of a device's list, as the table expects. A value longer than the previous
    // device's is still read whole.
    return {
        {"only the machine's own adapter", {}, NotFound, NotFound, 0},
        {"another device of the vendor", {*pci_card("other-1102")}, NotFound, NotFound, 0},
        {"EMU10K1", {emu10k1}, NotFound, Id0002, 51},
        {"EMU10K2", {emu10k2}, NotFound, Id0004, 71},
        {"EMU10K2.5", {emu10k25}, NotFound, Id0008, 71},
        {"EMU10K1 beside another device of the vendor", {*pci_card("other-1102"), emu10k1}, NotFound, Id0002, 51},
        {"EMU10K1 enumerated after EMU10K2",
         {in_slot("SLOT_1", "emu10k2"), in_slot("SLOT_2", "emu10k1")}, NotFound, Id0002, 51},
        {"EMU10K2 enumerated after EMU10K1",
         {in_slot("SLOT_1", "emu10k1"), in_slot("SLOT_2", "emu10k2")}, NotFound, Id0004, 71},
        {"a card with the family's driver", {*pci_card("emu10k2-installed")}, "qZ EMU10K2 Audio (WDM)", Id0004, 71},
        {"two family devices: the later one",
         {with_description(in_slot("SLOT_1", "emu10k1"), "qZ first"),
          with_description(in_slot("SLOT_2", "emu10k2"), "second qZ")},
         "second qZ", Id0004, 71},
        {"the family word in other cases",
         {plain_device("SLOT_1", "qz one", {"PCI\\A"}), plain_device("SLOT_2", "QZ two", {"PCI\\B"}),
          plain_device("SLOT_3", "Qz three", {"PCI\\C"})},
         NotFound, NotFound, 0},
        {"q as the second byte of a two-byte character",
         {plain_device("SLOT_1", QAsTrailByte, {"PCI\\A"})}, NotFound, NotFound, 0},
        {"the family word after two-byte characters",
         {plain_device("SLOT_1", "创新声卡 qZ 驱动", {"PCI\\A"})}, "创新声卡 qZ 驱动", NotFound, 0},
        // The identifier patterns are compared byte for byte, as the family word is.
        {"card identifiers in other letter cases",
         {plain_device("SLOT_1", "PCI Multimedia Audio Device", {"pci\\ven_1102&dev_0002&subsys_80611102&rev_0a"}),
          plain_device("SLOT_2", "PCI Multimedia Audio Device", {"PCI\\Ven_1102&Dev_0004&SUBSYS_00511102&REV_04"}),
          plain_device("SLOT_3", "PCI Multimedia Audio Device", {"Pci\\VEN_1102&DEV_0008&SUBSYS_10011102&REV_00"})},
         NotFound, NotFound, 0},
        {"a card identifier in capitals after ones in other cases",
         {plain_device("SLOT_1", "PCI Multimedia Audio Device", {"pci\\ven_1102&dev_0004&subsys_00511102&rev_04"}),
          plain_device("SLOT_2", "PCI Multimedia Audio Device", {"PCI\\VEN_1102&DEV_0002&SUBSYS_80611102&REV_0A"}),
          plain_device("SLOT_3", "PCI Multimedia Audio Device", {"pci\\VEN_1102&dev_0008&SUBSYS_10011102&REV_00"})},
         NotFound, Id0002, 51},
        {"a card identifier only later in the list",
         {plain_device("SLOT_1", "PCI Multimedia Audio Device",
                       {"PCI\\VEN_1234&DEV_5678&SUBSYS_00000000&REV_01", "PCI\\VEN_1102&DEV_0002&CC_040100"})},
         NotFound, NotFound, 0},
        {"a long description after a device with a short list",
         {plain_device("SLOT_1", "short list", {"PCI\\A"}),
          plain_device("SLOT_2", "qZ EMU10K2.5 Audio (WDM) with a description much longer than the list before it",
                       {"PCI\\B"})},
         "qZ EMU10K2.5 Audio (WDM) with a description much longer than the list before it", NotFound, 0},
        {"a long identifier after a device with a short list",
         {plain_device("SLOT_1", "short list", {"PCI\\A"}), in_slot("SLOT_2", "emu10k2.5")},
         NotFound, Id0008, 71},
    };
}

// Each case builds its machine in a fresh PciDevices, so one case's devices are gone before the
// next; an ASSERT on a failed add ends the whole test.
TEST(DeviceScans, AnswerByTheLastMatchingDevice) {
    for (const ScanCase& c : scan_cases()) {
        SCOPED_TRACE(c.name);
        PciDevices devices;
        for (const PciDevice& device : c.devices) ASSERT_TRUE(devices.add(device));
        EXPECT_EQ(qz::find_installed_device(), c.installed);
        EXPECT_EQ(qz::find_supported_hardware_id(), c.hardware_id);
        EXPECT_EQ(qz::detect_channel_layout(), c.layout);
    }
}

// Every device of a long list is looked at, however many come before the card.
TEST(DeviceScans, ACardAfterManyOtherDevicesIsFound) {
    PciDevices devices;
    // Forty devices named SLOT_00 to SLOT_39 are all enumerated before the card, which keeps its
    // real name.
    for (int i = 0; i < 40; ++i) {
        char slot[16];
        // "SLOT_" plus two digits fits the 16 bytes with room for the terminator.
        std::snprintf(slot, sizeof(slot), "SLOT_%02d", i);
        ASSERT_TRUE(devices.add(plain_device(slot, "PCI Device", {"PCI\\VEN_8086&DEV_1234"})));
    }
    ASSERT_TRUE(devices.add("emu10k2.5"));
    EXPECT_EQ(qz::find_supported_hardware_id(), Id0008);
    EXPECT_EQ(qz::detect_channel_layout(), 71);
}

// The card is removed when the inner scope's PciDevices ends, and all three scans then answer as
// they would on the bare machine.
TEST(DeviceScans, ARemovedCardIsNotListed) {
    {
        PciDevices devices;
        ASSERT_TRUE(devices.add("emu10k2-installed"));
        ASSERT_EQ(qz::find_installed_device(), "qZ EMU10K2 Audio (WDM)");
    }
    EXPECT_EQ(qz::find_installed_device(), NotFound);
    EXPECT_EQ(qz::find_supported_hardware_id(), NotFound);
    EXPECT_EQ(qz::detect_channel_layout(), 0);
}

// A scan after the device console tool's update sees the description that it gave.
TEST(DeviceScans, TwoScansAroundAnUpdateSeeTheChange) {
    PciDevices devices;
    ASSERT_TRUE(devices.add("emu10k1"));
    // Before the update the card has the generic description, so no installed device is found.
    EXPECT_EQ(qz::find_installed_device(), NotFound);
    // This test uses only the host's own tool and package, not both platforms as the tool's tests
    // do.
    std::string platform = running_on_64bit_windows() ? "x64" : "x86";
    std::string tool = built_program("devcon\\" + platform + "\\devcon.exe");
    std::string inf = built_program("driver\\" + platform + "\\qz.inf");
    // The identifier is passed without quotes, since it holds no blank.
    ASSERT_EQ(run_and_wait("\"" + tool + "\" update \"" + inf + "\" " + Id0002), 0);
    EXPECT_EQ(qz::find_installed_device(), "qZ EMU10K1 Audio (WDM)");
    // The hardware-identifier scan still finds the card after its description has changed.
    EXPECT_EQ(qz::find_supported_hardware_id(), Id0002);
}

}  // namespace
