#include "device_scans.h"

#include <windows.h>
#include <setupapi.h>

#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace qz {

namespace {

// What a scan returns: a text for the text scans, a layout for the layout scan.
using ScanValue = std::variant<Text, ChannelLayout>;

// A pattern whose match sets the examined text itself as the value.
struct ExaminedText {};

struct Pattern {
    const char* text;
    std::variant<ExaminedText, Text, ChannelLayout> value;
};

struct Scan {
    DWORD property;
    std::span<const Pattern> patterns;
};

const Pattern kFamilyPatterns[] = {
    {"qZ", ExaminedText{}},
};

const Pattern kHardwareIdPatterns[] = {
    {"PCI\\VEN_1102&DEV_0008", Text("PCI\\VEN_1102&DEV_0008&CC_040100")},
    {"PCI\\VEN_1102&DEV_0002", Text("PCI\\VEN_1102&DEV_0002&CC_040100")},
    {"PCI\\VEN_1102&DEV_0004", Text("PCI\\VEN_1102&DEV_0004&CC_040100")},
};

const Pattern kLayoutPatterns[] = {
    {"PCI\\VEN_1102&DEV_0008", ChannelLayout{71}},
    {"PCI\\VEN_1102&DEV_0002", ChannelLayout{51}},
    {"PCI\\VEN_1102&DEV_0004", ChannelLayout{71}},
};

// A list whose enumeration keeps failing with errors other than "no more items" (a list
// that could not be made, for one) is taken to have ended after this many failures in a row.
constexpr int kFailingEnumerationsBeforeEnd = 16;

class DeviceInfoList {
public:
    explicit DeviceInfoList(HDEVINFO list) : list_(list) {}
    ~DeviceInfoList() { SetupDiDestroyDeviceInfoList(list_); }
    DeviceInfoList(const DeviceInfoList&) = delete;
    DeviceInfoList& operator=(const DeviceInfoList&) = delete;
    HDEVINFO get() const { return list_; }

private:
    HDEVINFO list_;
};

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
        if (failing_in_a_row == kFailingEnumerationsBeforeEnd) break;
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

// Runs one scan; the device enumerated last among the matching ones decides the value.
ScanValue run_scan(const Scan& scan, ScanValue result) {
    DeviceInfoList list(SetupDiGetClassDevsA(nullptr, "PCI", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
    std::vector<SP_DEVINFO_DATA> records = enumerate_records(list.get());
    for (SP_DEVINFO_DATA& record : records) {
        Text text = examined_text(list.get(), record, scan.property);
        for (const Pattern& pattern : scan.patterns) {
            if (text.empty() || gbk_find(text, pattern.text) == Text::npos) continue;
            if (std::holds_alternative<ExaminedText>(pattern.value)) {
                result = text;
            } else if (const Text* fixed = std::get_if<Text>(&pattern.value)) {
                result = *fixed;
            } else {
                result = std::get<ChannelLayout>(pattern.value);
            }
        }
    }
    return result;
}

Text text_result(const ScanValue& value) {
    const Text& text = std::get<Text>(value);
    return text.empty() ? Text(NotFound) : text;
}

}  // namespace

Text find_installed_device() {
    return text_result(run_scan({SPDRP_DEVICEDESC, kFamilyPatterns}, Text()));
}

Text find_supported_hardware_id() {
    return text_result(run_scan({SPDRP_HARDWAREID, kHardwareIdPatterns}, Text()));
}

ChannelLayout detect_channel_layout() {
    return std::get<ChannelLayout>(run_scan({SPDRP_HARDWAREID, kLayoutPatterns}, ChannelLayout{0}));
}

}  // namespace qz
