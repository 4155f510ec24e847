// Test machines: PCI devices written into the Wine prefix's enumeration tree
// (HKLM\System\CurrentControlSet\Enum\PCI\<device>\<instance>) with a hardware-identifier
// list, the MEDIA setup class and a description, and removed again. SetupAPI lists such a
// device as present. Enumeration follows the key names, so a device's place in a scan is set
// by its instance identifier.
//
// From a test program: link qzpcifixture and use PciDevices (removes what it added).
// From a script: qz_pci_fixture.exe add <card>... | remove <card>... | remove-all | list
// with the card names of pci_cards().
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qztest {

struct PciDevice {
    std::string instance_id;  // below Enum\PCI: "<device>\<instance>"
    std::string description;  // DeviceDesc, GBK
    std::vector<std::string> hardware_ids;
    // A card that Windows restarts late: the device console tool's update stages the new
    // description, and the n-th rescan after it puts it in place. 0: taken at once.
    DWORD start_after_rescans = 0;
    // A card that Windows finds only at a rescan: it has no setup class (so it is not listed
    // as present) until the n-th rescan of the device console tool gives it the one staged for
    // it. 0: present at once.
    DWORD present_after_rescans = 0;
};

// Writes the device (replacing one with the same instance identifier); true when written.
bool add_pci_device(const PciDevice& device);
// Removes a device that add_pci_device wrote, and its device key when that is left empty.
bool remove_pci_device(const std::string& instance_id);
// Removes every device that add_pci_device wrote.
void remove_all_pci_devices();
// The device's description as stored now ("" when it has none).
std::string pci_device_description(const std::string& instance_id);
// Full key path below HKEY_LOCAL_MACHINE.
std::string pci_device_key(const std::string& instance_id);

struct NamedCard {
    const char* name;
    PciDevice device;
};
// The cards that scripts and tests name: "emu10k1", "emu10k2", "emu10k2.5", ...
std::span<const NamedCard> pci_cards();
const PciDevice* pci_card(std::string_view name);

// The devices a test added, removed again when it ends.
class PciDevices {
public:
    PciDevices() = default;
    ~PciDevices();
    PciDevices(const PciDevices&) = delete;
    PciDevices& operator=(const PciDevices&) = delete;
    bool add(const PciDevice& device);
    bool add(std::string_view card_name);

private:
    std::vector<std::string> added_;
};

}  // namespace qztest
