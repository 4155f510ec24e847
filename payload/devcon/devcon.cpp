// devcon.exe: the device console tool that the installer carries, built for i386 and AMD64.
// It knows the two commands the installer runs:
//   devcon rescan                    re-enumerates the devices
//   devcon update <inf> <hardware id>
//                                    applies the driver package: finds the INF's model for the
//                                    identifier and gives every present device whose
//                                    hardware-identifier list holds it the model's description
// Exit codes: 0 done, 2 failure, 3 wrong command line.
//
// Test machines: a device whose Enum key holds the DWORD "QzStartAfterRescans" (n > 0) is
// a card that Windows restarts late: an update only stages the new description in
// "QzStagedDeviceDesc", and the n-th rescan after it puts the description in place (and the
// next update is taken at once).
// A device whose Enum key holds the DWORD "QzPresentAfterRescans" (n > 0) is a card that
// Windows finds only at a rescan: it has no setup class, so it is not listed as present,
// until the n-th rescan moves the class staged in "QzStagedClassGUID" into "ClassGUID".
// When the environment names a file in QZ_DEVCON_RECORD, every run appends one line there:
// its arguments, its own bitness and that of the process that started it.
#include "win32_handles.h"

#include <windows.h>
#include <setupapi.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum ExitCode : int { Done = 0, Failed = 2, Usage = 3 };

constexpr char EnumRoot[] = "System\\CurrentControlSet\\Enum\\";
constexpr char StartAfterRescans[] = "QzStartAfterRescans";
constexpr char StagedDescription[] = "QzStagedDeviceDesc";
constexpr char PresentAfterRescans[] = "QzPresentAfterRescans";
constexpr char StagedClass[] = "QzStagedClassGUID";

#if defined(_WIN64)
constexpr char OwnBitness[] = "x64";
constexpr char ModelDecoration[] = "ntamd64";
#else
constexpr char OwnBitness[] = "x86";
constexpr char ModelDecoration[] = "ntx86";
#endif

using DeviceList = qz::UniqueResource<HDEVINFO, &SetupDiDestroyDeviceInfoList, &qz::valid_handle>;

void close_inf(HINF inf) { SetupCloseInfFile(inf); }
using InfFile = qz::UniqueResource<HINF, &close_inf, &qz::valid_handle>;

using Key = qz::RegKey;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string string_field(INFCONTEXT& line, DWORD field) {
    DWORD needed = 0;
    if (!SetupGetStringFieldA(&line, field, nullptr, 0, &needed) || needed == 0) return {};
    std::string value(needed, '\0');
    if (!SetupGetStringFieldA(&line, field, value.data(), needed, nullptr)) return {};
    value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
    return value;
}

// The models section that this platform reads: the manufacturer's section name with the
// decoration for this processor when the manufacturer lists one, else the plain name.
std::string models_section(HINF inf) {
    INFCONTEXT line;
    if (!SetupFindFirstLineA(inf, "Manufacturer", nullptr, &line)) return {};
    std::string base = string_field(line, 1);
    DWORD fields = SetupGetFieldCount(&line);
    for (DWORD field = 2; field <= fields; ++field) {
        std::string decoration = string_field(line, field);
        if (equal_ignoring_case(decoration, ModelDecoration)) return base + "." + decoration;
    }
    return base;
}

// The description of the model listed under `hardware_id`, or empty when there is none.
std::string model_description(HINF inf, const std::string& hardware_id) {
    std::string section = models_section(inf);
    if (section.empty()) return {};
    INFCONTEXT line;
    if (!SetupFindFirstLineA(inf, section.c_str(), nullptr, &line)) return {};
    do {
        DWORD fields = SetupGetFieldCount(&line);
        for (DWORD field = 2; field <= fields; ++field) {
            if (equal_ignoring_case(string_field(line, field), hardware_id)) {
                return string_field(line, 0);
            }
        }
    } while (SetupFindNextLine(&line, &line));
    return {};
}

std::vector<char> device_property(HDEVINFO list, SP_DEVINFO_DATA& device, DWORD property) {
    DWORD needed = 0;
    SetupDiGetDeviceRegistryPropertyA(list, &device, property, nullptr, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<char> buffer(needed + 2, '\0');
    if (!SetupDiGetDeviceRegistryPropertyA(list, &device, property, nullptr,
                                           reinterpret_cast<BYTE*>(buffer.data()), needed, nullptr)) {
        return {};
    }
    return buffer;
}

bool lists_hardware_id(const std::vector<char>& list, const std::string& hardware_id) {
    for (const char* id = list.data(); !list.empty() && *id; id += std::strlen(id) + 1) {
        if (equal_ignoring_case(id, hardware_id)) return true;
    }
    return false;
}

// The device's own key in the enumeration tree, where test machines keep their late start.
bool open_enum_key(HDEVINFO list, SP_DEVINFO_DATA& device, Key& key) {
    char instance[512] = {};
    if (!SetupDiGetDeviceInstanceIdA(list, &device, instance, sizeof(instance), nullptr)) return false;
    std::string path = std::string(EnumRoot) + instance;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WRITE, key.put()) ==
           ERROR_SUCCESS;
}

DWORD rescans_before_start(HKEY key) {
    DWORD count = 0, size = sizeof(count), type = 0;
    if (RegQueryValueExA(key, StartAfterRescans, nullptr, &type, reinterpret_cast<BYTE*>(&count),
                         &size) != ERROR_SUCCESS || type != REG_DWORD) {
        return 0;
    }
    return count;
}

bool set_description(HDEVINFO list, SP_DEVINFO_DATA& device, const std::string& description) {
    return SetupDiSetDeviceRegistryPropertyA(list, &device, SPDRP_DEVICEDESC,
                                             reinterpret_cast<const BYTE*>(description.c_str()),
                                             static_cast<DWORD>(description.size() + 1)) != FALSE;
}

// Calls `visit` for every present device; `visit` returns whether it acted on the device.
template <class Visit>
int for_each_present_device(Visit visit) {
    DeviceList list(SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
    if (!list) return -1;
    int acted = 0;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof(device);
        if (!SetupDiEnumDeviceInfo(list.get(), index, &device)) break;
        if (visit(list.get(), device)) ++acted;
    }
    return acted;
}

std::vector<std::string> subkeys(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD size = sizeof(name);
        if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

// Cards not present yet count this rescan; the one whose count runs out gets its class, and so
// appears in the device lists from now on.
void find_new_devices() {
    const std::string root = std::string(EnumRoot) + "PCI";
    Key pci;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, root.c_str(), 0, KEY_READ, pci.put()) != ERROR_SUCCESS) return;
    for (const std::string& device : subkeys(pci.get())) {
        Key device_key;
        if (RegOpenKeyExA(pci.get(), device.c_str(), 0, KEY_READ, device_key.put()) != ERROR_SUCCESS) continue;
        for (const std::string& instance : subkeys(device_key.get())) {
            Key key;
            if (RegOpenKeyExA(device_key.get(), instance.c_str(), 0, KEY_READ | KEY_WRITE, key.put()) !=
                ERROR_SUCCESS) {
                continue;
            }
            DWORD remaining = 0, size = sizeof(remaining), type = 0;
            if (RegQueryValueExA(key.get(), PresentAfterRescans, nullptr, &type,
                                 reinterpret_cast<BYTE*>(&remaining), &size) != ERROR_SUCCESS ||
                type != REG_DWORD || remaining == 0) {
                continue;
            }
            if (remaining > 1) {
                --remaining;
                RegSetValueExA(key.get(), PresentAfterRescans, 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&remaining), sizeof(remaining));
                continue;
            }
            char staged[MAX_PATH] = {};
            size = sizeof(staged) - 1;
            if (RegQueryValueExA(key.get(), StagedClass, nullptr, &type, reinterpret_cast<BYTE*>(staged),
                                 &size) != ERROR_SUCCESS ||
                type != REG_SZ) {
                continue;
            }
            RegSetValueExA(key.get(), "ClassGUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(staged),
                           static_cast<DWORD>(std::strlen(staged) + 1));
            RegDeleteValueA(key.get(), StagedClass);
            RegDeleteValueA(key.get(), PresentAfterRescans);
        }
    }
}

int rescan(int, char**) {
    find_new_devices();
    // Devices restarted by this rescan take the description staged for them.
    int result = for_each_present_device([](HDEVINFO list, SP_DEVINFO_DATA& device) {
        Key key;
        if (!open_enum_key(list, device, key)) return false;
        std::vector<char> staged(MAX_PATH, '\0');
        DWORD size = MAX_PATH - 1, type = 0;
        if (RegQueryValueExA(key.get(), StagedDescription, nullptr, &type,
                             reinterpret_cast<BYTE*>(staged.data()), &size) != ERROR_SUCCESS ||
            type != REG_SZ) {
            return false;
        }
        DWORD remaining = rescans_before_start(key.get());
        if (remaining > 1) {
            --remaining;
            RegSetValueExA(key.get(), StartAfterRescans, 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&remaining), sizeof(remaining));
            return false;
        }
        RegDeleteValueA(key.get(), StagedDescription);
        RegDeleteValueA(key.get(), StartAfterRescans);
        return set_description(list, device, staged.data());
    });
    return result < 0 ? Failed : Done;
}

int update(int argc, char** argv) {
    if (argc != 2) return Usage;
    InfFile inf(SetupOpenInfFileA(argv[0], nullptr, INF_STYLE_WIN4, nullptr));
    if (!inf) return Failed;
    std::string hardware_id = argv[1];
    std::string description = model_description(inf.get(), hardware_id);
    if (description.empty()) return Failed;
    int updated = for_each_present_device([&](HDEVINFO list, SP_DEVINFO_DATA& device) {
        if (!lists_hardware_id(device_property(list, device, SPDRP_HARDWAREID), hardware_id)) {
            return false;
        }
        Key key;
        if (open_enum_key(list, device, key) && rescans_before_start(key.get()) > 0) {
            return RegSetValueExA(key.get(), StagedDescription, 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(description.c_str()),
                                  static_cast<DWORD>(description.size() + 1)) == ERROR_SUCCESS;
        }
        return set_description(list, device, description);
    });
    return updated > 0 ? Done : Failed;
}

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};

constexpr Command Commands[] = {
    {"rescan", rescan},
    {"update", update},
};

// "x64" or "x86" for the process that started this one, with its program file.
std::string parent_description() {
    DWORD parent_id = 0, own_id = GetCurrentProcessId();
    {
        qz::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot) return "parent=?";
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32First(snapshot.get(), &entry); more;
             more = Process32Next(snapshot.get(), &entry)) {
            if (entry.th32ProcessID == own_id) parent_id = entry.th32ParentProcessID;
        }
    }
    qz::UniqueHandle parent(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent_id));
    if (!parent) return "parent=?";
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    bool native_64 = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    BOOL wow64 = FALSE;
    IsWow64Process(parent.get(), &wow64);
    char image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    QueryFullProcessImageNameA(parent.get(), 0, image, &length);
    return std::string("parent=") + (native_64 && !wow64 ? "x64" : "x86") + " " + image;
}

void record_run(int argc, char** argv) {
    char file[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA("QZ_DEVCON_RECORD", file, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::string line;
    for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? " " : "") + argv[i];
    line += std::string(" | tool=") + OwnBitness + " " + parent_description() + "\r\n";
    qz::UniqueHandle log(CreateFileA(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_ALWAYS, 0, nullptr));
    if (!log) return;
    DWORD written = 0;
    WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    record_run(argc, argv);
    if (argc < 2) return Usage;
    for (const Command& command : Commands) {
        if (equal_ignoring_case(argv[1], command.name)) return command.run(argc - 2, argv + 2);
    }
    return Usage;
}
