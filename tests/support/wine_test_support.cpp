#include "wine_test_support.h"

#include "test_handles.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace qztest {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes text_with_zero(std::string_view text) {
    Bytes b = bytes_of(text);
    b.push_back(0);
    return b;
}

Bytes dword_bytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

StoredValue read_value(HKEY root, const std::string& key, const std::string& name, REGSAM view) {
    StoredValue result;
    qz::RegKey k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, k.put()) != ERROR_SUCCESS) return result;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return result;
    }
    result.data.resize(size);
    if (RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, result.data.data(), &size) !=
        ERROR_SUCCESS) {
        return result;
    }
    result.data.resize(size);
    result.exists = true;
    result.type = type;
    return result;
}

bool key_exists(HKEY root, const std::string& key, REGSAM view) {
    qz::RegKey k;
    return RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, k.put()) == ERROR_SUCCESS;
}

std::vector<std::string> value_names(HKEY root, const std::string& key, REGSAM view) {
    std::vector<std::string> names;
    qz::RegKey k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, k.put()) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD length = sizeof(name);
        if (RegEnumValueA(k.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    return names;
}

std::vector<std::string> pending_deletions() {
    const StoredValue list = read_value(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                                        "PendingFileRenameOperations");
    std::vector<std::string> strings;
    std::string current;
    for (std::uint8_t byte : list.data) {
        if (byte != 0) {
            current += static_cast<char>(byte);
        } else {
            strings.push_back(current);
            current.clear();
        }
    }
    // Pairs of a name and where it goes; nowhere, for a deletion. The list ends with an empty name.
    std::vector<std::string> deletions;
    for (std::size_t i = 0; i + 1 < strings.size() && !strings[i].empty(); i += 2) {
        if (strings[i + 1].empty()) deletions.push_back(strings[i]);
    }
    return deletions;
}

std::vector<std::string> subkey_names(HKEY root, const std::string& key, REGSAM view) {
    std::vector<std::string> names;
    qz::RegKey k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, k.put()) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD length = sizeof(name);
        if (RegEnumKeyExA(k.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    return names;
}

bool create_key(HKEY root, const std::string& key, DWORD options) {
    qz::RegKey k;
    return RegCreateKeyExA(root, key.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, k.put(), nullptr) ==
           ERROR_SUCCESS;
}

void delete_value(HKEY root, const std::string& key, const std::string& name, REGSAM view) {
    qz::RegKey k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE | view, k.put()) == ERROR_SUCCESS) {
        RegDeleteValueA(k.get(), name.c_str());
    }
}

bool write_value(HKEY root, const std::string& key, const std::string& name, DWORD type, const Bytes& data,
                 REGSAM view) {
    qz::RegKey k;
    return RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, k.put(), nullptr) ==
               ERROR_SUCCESS &&
           RegSetValueExA(k.get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())) ==
               ERROR_SUCCESS;
}

bool write_text(HKEY root, const std::string& key, const std::string& name, const std::string& text, DWORD type,
                REGSAM view) {
    return write_value(root, key, name, type, text_with_zero(text), view);
}

bool set_user_folder(const std::string& name, const std::string& path) {
    return write_text(HKEY_CURRENT_USER, UserShellFolders, name, path, REG_EXPAND_SZ);
}

std::string key_path_as_stored(HKEY root, const std::string& key, REGSAM view) {
    std::string stored;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos) end = key.size();
        std::string wanted = key.substr(start, end - start);
        std::string found;
        for (const std::string& name : subkey_names(root, stored, view)) {
            if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(), static_cast<int>(name.size()),
                               wanted.data(), static_cast<int>(wanted.size())) == CSTR_EQUAL) {
                found = name;
                break;
            }
        }
        if (found.empty()) return {};
        stored += (stored.empty() ? "" : "\\") + found;
        start = end + 1;
    }
    return stored;
}

namespace {

// Everything below an open key, deepest first. Each key is reached from its open parent by its
// own name: Wine's narrow functions take at most MAX_PATH characters of path, which a path of
// long names would pass.
void delete_below(HKEY key, REGSAM view) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD length = sizeof(name);
        if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    for (const std::string& name : names) {
        qz::RegKey child;
        if (RegOpenKeyExA(key, name.c_str(), 0, KEY_READ | view, child.put()) == ERROR_SUCCESS) {
            delete_below(child.get(), view);
        }
        RegDeleteKeyExA(key, name.c_str(), view, 0);
    }
}

}  // namespace

void delete_tree(HKEY root, const std::string& key, REGSAM view) {
    {
        qz::RegKey k;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, k.put()) != ERROR_SUCCESS) return;
        delete_below(k.get(), view);
    }
    RegDeleteKeyExA(root, key.c_str(), view, 0);
}

std::string registry_type_name(DWORD type) {
    switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return "REG_LINK";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    }
    return "type " + std::to_string(type);
}

namespace {

// GBK bytes as UTF-8, with the characters that would break a line or hide shown as escapes.
std::string readable_text(const Bytes& gbk) {
    std::string shown;
    std::size_t start = 0;
    auto convert = [&](std::size_t end) {
        if (end == start) return;
        const char* bytes = reinterpret_cast<const char*>(gbk.data() + start);
        int length = static_cast<int>(end - start);
        int wide_length = MultiByteToWideChar(936, 0, bytes, length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
        MultiByteToWideChar(936, 0, bytes, length, wide.data(), wide_length);
        int utf8_length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(utf8_length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), utf8_length, nullptr, nullptr);
        shown += utf8;
    };
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        std::uint8_t byte = gbk[i];
        if (byte >= 0x80) {
            ++i;  // the second byte of a two-byte character may be anything
            continue;
        }
        if (byte >= 0x20 && byte != '"') continue;
        convert(i);
        switch (byte) {
        case 0: shown += "\\0"; break;
        case '\r': shown += "\\r"; break;
        case '\n': shown += "\\n"; break;
        case '"': shown += "\\\""; break;
        default: {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\x%02X", byte);
            shown += escape;
        }
        }
        start = i + 1;
    }
    convert(gbk.size());
    return shown;
}

bool text_type(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

void PrintTo(const StoredValue& value, std::ostream* out) {
    if (!value.exists) {
        *out << "(no such value)";
        return;
    }
    *out << registry_type_name(value.type) << ", " << value.data.size() << " bytes";
    if (!value.data.empty()) {
        *out << ":";
        char hex[4];
        for (std::uint8_t byte : value.data) {
            std::snprintf(hex, sizeof(hex), " %02X", byte);
            *out << hex;
        }
    }
    if (text_type(value.type)) *out << ", GBK text \"" << readable_text(value.data) << "\"";
}

void PrintTo(const std::map<std::string, StoredValue>& values, std::ostream* out) {
    *out << values.size() << " values {";
    for (const auto& [name, value] : values) {
        *out << "\n  \"" << readable_text(bytes_of(name)) << "\": ";
        PrintTo(value, out);
    }
    *out << "\n}";
}

void PrintTo(const std::map<std::string, std::vector<std::pair<std::string, StoredValue>>>& keys,
             std::ostream* out) {
    *out << keys.size() << " keys {";
    for (const auto& [key, values] : keys) {
        *out << "\n  " << readable_text(bytes_of(key));
        for (const auto& [name, value] : values) {
            *out << "\n    \"" << readable_text(bytes_of(name)) << "\": ";
            PrintTo(value, out);
        }
    }
    *out << "\n}";
}

::testing::AssertionResult same_values(const std::map<std::string, StoredValue>& actual,
                                       const std::map<std::string, StoredValue>& expected) {
    std::set<std::string> names;
    for (const auto& entry : actual) names.insert(entry.first);
    for (const auto& entry : expected) names.insert(entry.first);
    std::ostringstream differences;
    int count = 0;
    for (const std::string& name : names) {
        auto a = actual.find(name);
        auto e = expected.find(name);
        StoredValue got = a == actual.end() ? StoredValue{} : a->second;
        StoredValue want = e == expected.end() ? StoredValue{} : e->second;
        if (a != actual.end() && e != expected.end() && got == want) continue;
        ++count;
        differences << "\n  \"" << readable_text(bytes_of(name)) << "\":\n    is        ";
        if (a == actual.end()) differences << "(no entry)"; else PrintTo(got, &differences);
        differences << "\n    should be ";
        if (e == expected.end()) differences << "(no entry)"; else PrintTo(want, &differences);
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " of " << names.size() << " entries differ:" << differences.str();
}

ScratchKey::ScratchKey(HKEY root, std::string path) : root_(root), path_(std::move(path)) {
    delete_tree(root_, path_);
}
ScratchKey::~ScratchKey() { delete_tree(root_, path_); }

void remove_tree(const std::string& path) {
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA((path + "\\*").c_str(), &data));
    if (find) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(child);
            } else {
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(find.get(), &data));
    }
    find.reset();  // the search holds the folder open
    RemoveDirectoryA(path.c_str());
}

ScratchFolder::ScratchFolder(std::string_view name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "qztest-" + std::string(name) + "-" +
            std::to_string(GetCurrentProcessId());
    remove_tree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
}
ScratchFolder::~ScratchFolder() { remove_tree(path_); }

bool file_exists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folder_exists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

Bytes read_file(const std::string& path) {
    Bytes content;
    qz::UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return content;
    std::uint8_t buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        content.insert(content.end(), buffer, buffer + got);
    }
    return content;
}

std::string read_text_file(const std::string& path) {
    Bytes bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

void write_file(const std::string& path, std::string_view content) {
    qz::UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
}

ChangedVariable::ChangedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    std::vector<char> buffer(32767);
    DWORD length = GetEnvironmentVariableA(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length > 0 && length < buffer.size()) earlier_ = std::string(buffer.data(), length);
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

ChangedVariable::~ChangedVariable() { SetEnvironmentVariableA(name_, earlier_ ? earlier_->c_str() : nullptr); }

std::string program_folder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\'));
}

std::string built_program(std::string_view file_name) {
    return program_folder() + "\\" + std::string(file_name);
}

std::string quoted_program(std::string_view file_name) { return "\"" + built_program(file_name) + "\""; }

bool running_on_64bit_windows() {
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    return wow64 != FALSE;
}

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string harness_arch() {
    const char* arch = std::getenv("QZ_WINE_ARCH");
    return arch ? arch : "";
}

long run_and_wait(const std::string& command_line, DWORD timeout_ms) {
    ChildProcess child(command_line);
    if (!child.started()) return -1000;
    return child.wait(timeout_ms);
}

qz::UniqueHandle start_process(const std::string& command_line, DWORD* id) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        return {};
    }
    qz::UniqueHandle thread(info.hThread);
    if (id) *id = info.dwProcessId;
    return qz::UniqueHandle(info.hProcess);
}

ChildProcess::ChildProcess(const std::string& command_line) : process_(start_process(command_line, &id_)) {}

ChildProcess::~ChildProcess() {
    if (running()) TerminateProcess(process_.get(), 1);
}

bool ChildProcess::running() const {
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

long ChildProcess::wait(DWORD timeout_ms) {
    if (!process_) return -1000;
    if (WaitForSingleObject(process_.get(), timeout_ms) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
        return -1000;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return static_cast<long>(code);
}

FixtureProcess::FixtureProcess(const std::string& mode_and_arguments, DWORD timeout_ms) {
    static LONG fixtures = 0;
    const std::string event_name = "qz-fixture-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(InterlockedIncrement(&fixtures));
    ready_.reset(CreateEventA(nullptr, TRUE, FALSE, event_name.c_str()));
    if (!ready_) return;
    process_ = start_process(quoted_program("qz_test_child.exe") + " " + mode_and_arguments + " " + event_name);
    if (!process_) return;
    HANDLE either[] = {ready_.get(), process_.get()};
    in_place_ = WaitForMultipleObjects(2, either, FALSE, timeout_ms) == WAIT_OBJECT_0;
}

FixtureProcess::~FixtureProcess() { end(); }

void FixtureProcess::end() {
    if (!process_) return;
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 60000);
    process_.reset();
}

std::vector<DWORD> running_descendants(DWORD parent) {
    std::vector<std::pair<DWORD, DWORD>> processes;  // id, parent
    qz::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return {};
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        processes.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
    }
    snapshot.reset();
    std::vector<DWORD> family = {parent};
    for (std::size_t i = 0; i < family.size(); ++i) {
        for (const auto& [id, its_parent] : processes) {
            if (its_parent == family[i] && std::find(family.begin(), family.end(), id) == family.end()) {
                family.push_back(id);
            }
        }
    }
    family.erase(family.begin());
    return family;
}

ProgramsStartedFromNow::ProgramsStartedFromNow() : running_before_(running_descendants(GetCurrentProcessId())) {}

bool ProgramsStartedFromNow::wait_until_ended(DWORD timeout_ms) const {
    const DWORD start = GetTickCount();
    for (;;) {
        std::vector<qz::UniqueHandle> owned;
        std::vector<HANDLE> running;
        for (DWORD id : running_descendants(GetCurrentProcessId())) {
            if (std::find(running_before_.begin(), running_before_.end(), id) != running_before_.end()) continue;
            qz::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
            if (!process) continue;
            running.push_back(process.get());
            owned.push_back(std::move(process));
        }
        if (running.empty()) return true;
        DWORD waited = GetTickCount() - start;
        DWORD result = waited >= timeout_ms
                           ? WAIT_TIMEOUT
                           : WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(),
                                                    TRUE, timeout_ms - waited);
        if (result == WAIT_TIMEOUT || result == WAIT_FAILED) return false;
    }
}

namespace {
struct WindowSearch {
    DWORD pid;
    const char* class_name;
    const char* title;
    HWND found;
};

BOOL CALLBACK match_window(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid) return TRUE;
    char name[256] = {};
    GetClassNameA(window, name, sizeof(name));
    if (search->class_name && *search->class_name && std::string(name) != search->class_name) {
        return TRUE;
    }
    if (search->title && window_text(window) != search->title) return TRUE;
    search->found = window;
    return FALSE;
}
}  // namespace

HWND wait_for_window(DWORD pid, const char* class_name, const char* title, DWORD timeout_ms) {
    DWORD start = GetTickCount();
    for (;;) {
        WindowSearch search{pid, class_name, title, nullptr};
        EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (GetTickCount() - start > timeout_ms) return nullptr;
        Sleep(100);
    }
}

std::string window_text(HWND window) {
    char text[4096] = {};
    int length = GetWindowTextA(window, text, sizeof(text));
    return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string message_box_text(HWND box) {
    // A box can be found before its text is set: wait for the text.
    char text[4096] = {};
    UINT length = 0;
    eventually([&] { return (length = GetDlgItemTextA(box, 0xFFFF, text, sizeof(text))) > 0 || !IsWindow(box); });
    return std::string(text, length);
}

void press_message_box_ok(HWND box) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace qztest
