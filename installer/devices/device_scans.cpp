#include "device_scans.h"
#include "win32_handles.h"

#include <windows.h>
#include <setupapi.h>

#include <string_view>
#include <vector>

namespace qz {

namespace {

// The family word that the description of a device running a family driver holds.
constexpr char FamilyWord[] = "qZ";

// The supported cards, in the order their patterns are tested: the vendor-and-device part of
// the card's identifier, the identifier under which the driver package lists its model, and
// its speaker layout.
struct SupportedCard {
    const char* pattern;
    const char* package_hardware_id;
    ChannelLayout layout;
};

const SupportedCard SupportedCards[] = {
    {"PCI\\VEN_1102&DEV_0008", "PCI\\VEN_1102&DEV_0008&CC_040100", 71},  // EMU10K2.5
    {"PCI\\VEN_1102&DEV_0002", "PCI\\VEN_1102&DEV_0002&CC_040100", 51},  // EMU10K1
    {"PCI\\VEN_1102&DEV_0004", "PCI\\VEN_1102&DEV_0004&CC_040100", 71},  // EMU10K2
};

// A list whose enumeration keeps failing with errors other than "no more items" (a list
// that could not be made, for one) is taken to have ended after this many failures in a row.
constexpr int FailingEnumerationsBeforeEnd = 16;

using DeviceInfoList = UniqueResource<HDEVINFO, &SetupDiDestroyDeviceInfoList, &valid_handle>;

// One record per enumeration call, the one that ended the enumeration included.
std::vector<SP_DEVINFO_DATA> enumerate_records(HDEVINFO list) {
    std::vector<SP_DEVINFO_DATA> records;
    int failing_in_a_row = 0;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA& record = records.emplace_back();
        record.cbSize = sizeof(SP_DEVINFO_DATA);
        // The last error decides; the call's own answer only counts the failures that would
        // otherwise never end (a successful call may leave any earlier error in place).
        bool listed = SetupDiEnumDeviceInfo(list, index, &record) != FALSE;
        if (GetLastError() == ERROR_NO_MORE_ITEMS) break;
        failing_in_a_row = listed ? 0 : failing_in_a_row + 1;
        if (failing_in_a_row == FailingEnumerationsBeforeEnd) break;
    }
    return records;
}

// The property's text up to its first zero: the whole description, or the first and most
// specific identifier of a hardware-identifier list. Each device's buffer is sized by that
// device's own property, so no other device decides whether it can be read.
Text examined_text(HDEVINFO list, SP_DEVINFO_DATA& record, DWORD property) {
    DWORD size = 0;
    SetupDiGetDeviceRegistryPropertyA(list, &record, property, nullptr, nullptr, 0, &size);
    if (size == 0) return Text();
    std::vector<char> buffer(size, '\0');
    SetupDiGetDeviceRegistryPropertyA(list, &record, property, nullptr,
                                      reinterpret_cast<BYTE*>(buffer.data()), size, nullptr);
    std::string_view bytes(buffer.data(), buffer.size());
    return Text(bytes.substr(0, bytes.find('\0')));
}

// The pattern test: byte for byte, from a character boundary on; the empty text matches
// nothing.
bool occurs(const Text& text, const char* pattern) {
    return !text.empty() && gbk_find(text, pattern) != Text::npos;
}

// One scan: a fresh list of the present PCI devices, and `examine` called with each record's
// examined text in enumeration order; every match replaces the value kept before, so the
// device enumerated last among the matching ones decides.
template <class Examine>
void scan_pci_devices(DWORD property, Examine examine) {
    DeviceInfoList list(SetupDiGetClassDevsA(nullptr, "PCI", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
    std::vector<SP_DEVINFO_DATA> records = enumerate_records(list.get());
    for (SP_DEVINFO_DATA& record : records) examine(examined_text(list.get(), record, property));
}

}  // namespace

Text find_installed_device() {
    Text result;
    scan_pci_devices(SPDRP_DEVICEDESC, [&](const Text& description) {
        if (occurs(description, FamilyWord)) result = description;
    });
    return result.empty() ? Text(NotFound) : result;
}

Text find_supported_hardware_id() {
    Text result;
    scan_pci_devices(SPDRP_HARDWAREID, [&](const Text& first_id) {
        for (const SupportedCard& card : SupportedCards) {
            if (occurs(first_id, card.pattern)) result = card.package_hardware_id;
        }
    });
    return result.empty() ? Text(NotFound) : result;
}

ChannelLayout detect_channel_layout() {
    ChannelLayout result = 0;
    scan_pci_devices(SPDRP_HARDWAREID, [&](const Text& first_id) {
        for (const SupportedCard& card : SupportedCards) {
            if (occurs(first_id, card.pattern)) result = card.layout;
        }
    });
    return result;
}

}  // namespace qz
