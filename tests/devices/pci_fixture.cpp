/*
 * Writes fake PCI devices into the registry's enumeration tree below HKEY_LOCAL_MACHINE, and
 * removes only the ones it wrote. Each device key gets a hardware-identifier list, a setup class,
 * a description and a marker value, and removal checks the marker first so other keys are kept.
 * Key trees are deleted bottom-up through subkeys() because a registry key with subkeys cannot be
 * deleted directly. A table of named cards feeds the command-line tool and the tests, and
 * PciDevices remembers what a test added so it can remove it when the object is destroyed.
 */
#include "pci_fixture.h"
#include "win32_handles.h"

namespace qztest {

namespace {

constexpr char PciRoot[] = "System\\CurrentControlSet\\Enum\\PCI";
constexpr char MediaClass[] = "{4d36e96c-e325-11ce-bfc1-08002be10318}";
// DWORD value written on every key that add_pci_device creates; is_fixture_device tests only
// whether it exists, so removal never touches keys that lack it.
constexpr char FixtureMark[] = "QzFixture";
constexpr char StartAfterRescans[] = "QzStartAfterRescans";
constexpr char PresentAfterRescans[] = "QzPresentAfterRescans";
// A device that appears late gets its class under this name instead of ClassGUID, so it has no
// setup class until the class is moved into place.
constexpr char StagedClass[] = "QzStagedClassGUID";

using Key = qz::RegKey;

// Returns an empty list when the key cannot be opened, so callers treat a missing key as a key
// with no children.
std::vector<std::string> subkeys(const std::string& path) {
    std::vector<std::string> names;
    Key key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof(name);
        // Enumeration stops at the first failure, which includes ERROR_NO_MORE_ITEMS after the
        // last subkey.
        if (RegEnumKeyExA(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

void delete_key_tree(const std::string& path) {
    // Children are deleted first, because RegDeleteKeyA does not delete a key that still has
    // subkeys.
    for (const std::string& sub : subkeys(path)) delete_key_tree(path + "\\" + sub);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
}

// The caller appends the terminating zeros, and the written size includes them; a std::string
// keeps embedded zeros, which REG_MULTI_SZ needs.
bool set_text(HKEY key, const char* name, DWORD type, const std::string& bytes_with_zeros) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes_with_zeros.data()),
                          static_cast<DWORD>(bytes_with_zeros.size())) == ERROR_SUCCESS;
}

bool set_dword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value)) == ERROR_SUCCESS;
}

bool is_fixture_device(const std::string& path) {
    Key key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    return RegQueryValueExA(key.get(), FixtureMark, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::vector<std::string> card_ids(const char* device, const char* subsystem, const char* revision,
                                  const char* class_code) {
    // For card_ids("0002", "80611102", "0A", "040100") this returns
    // PCI\VEN_1102&DEV_0002&SUBSYS_80611102&REV_0A, then the same without &REV_0A, then
    // PCI\VEN_1102&DEV_0002&CC_040100 and ...&CC_0401, with the class code cut to its first four
    // characters.
    std::string base = std::string("PCI\\VEN_1102&DEV_") + device;
    std::string full = base + "&SUBSYS_" + subsystem;
    return {full + "&REV_" + revision, full, base + "&CC_" + class_code, base + "&CC_" + std::string(class_code, 4)};
}

// Some entries share one instance identifier, so adding one of them replaces another. A trailing 2
// sets start_after_rescans, and a trailing 0, 2 sets present_after_rescans, following the member
// order of PciDevice.
const NamedCard Cards[] = {
    {"emu10k1", {"VEN_1102&DEV_0002&SUBSYS_80611102&REV_0A\\4&2b0b1c5&0&20F0",
                 "PCI Multimedia Audio Device", card_ids("0002", "80611102", "0A", "040100")}},
    {"emu10k2", {"VEN_1102&DEV_0004&SUBSYS_00511102&REV_04\\4&2b0b1c5&0&28F0",
                 "PCI Multimedia Audio Device", card_ids("0004", "00511102", "04", "040100")}},
    {"emu10k2.5", {"VEN_1102&DEV_0008&SUBSYS_10011102&REV_00\\4&2b0b1c5&0&30F0",
                   "PCI Multimedia Audio Device", card_ids("0008", "10011102", "00", "040100")}},
    // The game-port function of the same vendor: not a sound card.
    {"other-1102", {"VEN_1102&DEV_7002&SUBSYS_00201102&REV_0A\\4&2b0b1c5&0&21F0",
                    "PCI Input Device",
                    {"PCI\\VEN_1102&DEV_7002&SUBSYS_00201102&REV_0A", "PCI\\VEN_1102&DEV_7002&SUBSYS_00201102",
                     "PCI\\VEN_1102&DEV_7002&CC_098000", "PCI\\VEN_1102&DEV_7002&CC_0980"}}},
    // An EMU10K2 that already runs a driver of the family.
    {"emu10k2-installed", {"VEN_1102&DEV_0004&SUBSYS_00511102&REV_04\\4&2b0b1c5&0&28F0",
                           "qZ EMU10K2 Audio (WDM)", card_ids("0004", "00511102", "04", "040100")}},
    // An EMU10K1 that takes an update only at the second rescan after it.
    {"emu10k1-late", {"VEN_1102&DEV_0002&SUBSYS_80611102&REV_0A\\4&2b0b1c5&0&20F0",
                      "PCI Multimedia Audio Device", card_ids("0002", "80611102", "0A", "040100"), 2}},
    // An EMU10K1 that Windows finds only at the second rescan.
    {"emu10k1-found-late", {"VEN_1102&DEV_0002&SUBSYS_80611102&REV_0A\\4&2b0b1c5&0&20F0",
                            "PCI Multimedia Audio Device", card_ids("0002", "80611102", "0A", "040100"), 0, 2}},
    // An EMU10K1 that reports another class code: no model of the package fits it, so an
    // update never changes it.
    {"emu10k1-other-class", {"VEN_1102&DEV_0002&SUBSYS_80611102&REV_0A\\4&2b0b1c5&0&20F0",
                             "PCI Multimedia Audio Device", card_ids("0002", "80611102", "0A", "040300")}},
};

}  // namespace

std::string pci_device_key(const std::string& instance_id) {
    return std::string(PciRoot) + "\\" + instance_id;
}

bool add_pci_device(const PciDevice& device) {
    std::string path = pci_device_key(device.instance_id);
    // Clears any earlier key at this path, so values from a previous device of the same identifier
    // do not survive the rewrite.
    delete_key_tree(path);
    Key key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    std::string list;
    // Each identifier ends with its own zero and the list ends with one more: {"A", "B"} is
    // written as A\0B\0\0.
    for (const std::string& id : device.hardware_ids) list += id + '\0';
    list += '\0';
    bool ok = set_text(key.get(), "HardwareID", REG_MULTI_SZ, list) &&
              set_text(key.get(), device.present_after_rescans > 0 ? StagedClass : "ClassGUID", REG_SZ,
                       std::string(MediaClass) + '\0') &&
              set_text(key.get(), "DeviceDesc", REG_SZ, device.description + '\0') &&
              set_dword(key.get(), FixtureMark, 1);
    // Rescan counts are written only when they are nonzero; a missing value stands for 0.
    if (ok && device.start_after_rescans > 0) ok = set_dword(key.get(), StartAfterRescans, device.start_after_rescans);
    if (ok && device.present_after_rescans > 0) {
        ok = set_dword(key.get(), PresentAfterRescans, device.present_after_rescans);
    }
    return ok;
}

bool remove_pci_device(const std::string& instance_id) {
    std::string path = pci_device_key(instance_id);
    // Returns false without deleting anything when the key is absent or has no marker.
    if (!is_fixture_device(path)) return false;
    delete_key_tree(path);
    // For the instance identifier "X\Y" this is Enum\PCI\X, which is deleted only when no other
    // instance is left below it.
    std::string device_key = path.substr(0, path.find_last_of('\\'));
    if (subkeys(device_key).empty()) RegDeleteKeyA(HKEY_LOCAL_MACHINE, device_key.c_str());
    return true;
}

void remove_all_pci_devices() {
    for (const std::string& device : subkeys(PciRoot)) {
        for (const std::string& instance : subkeys(std::string(PciRoot) + "\\" + device)) {
            // Passes the relative "<device>\<instance>" identifier; the marker check in
            // remove_pci_device decides which keys go.
            remove_pci_device(device + "\\" + instance);
        }
    }
}

std::string pci_device_description(const std::string& instance_id) {
    Key key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pci_device_key(instance_id).c_str(), 0, KEY_READ, key.put()) !=
        ERROR_SUCCESS) {
        return {};
    }
    char text[1024] = {};
    // One byte is held back so that a value stored without a terminating zero still ends as a C
    // string. A longer value fails the query and gives "".
    DWORD size = sizeof(text) - 1;
    if (RegQueryValueExA(key.get(), "DeviceDesc", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    return text;
}

std::span<const NamedCard> pci_cards() { return Cards; }

const PciDevice* pci_card(std::string_view name) {
    for (const NamedCard& card : Cards) {
        // The first card whose name matches exactly, case included; nullptr when none does.
        if (name == card.name) return &card.device;
    }
    return nullptr;
}

PciDevices::~PciDevices() {
    // An identifier added twice is removed twice; the second call finds no marker and does
    // nothing.
    for (const std::string& id : added_) remove_pci_device(id);
}

bool PciDevices::add(const PciDevice& device) {
    // The identifier is recorded before writing, so a failed add still gets a removal attempt.
    added_.push_back(device.instance_id);
    return add_pci_device(device);
}

bool PciDevices::add(std::string_view card_name) {
    const PciDevice* card = pci_card(card_name);
    return card && add(*card);
}

}  // namespace qztest
