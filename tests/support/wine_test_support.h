// Helpers for tests that run under Wine and look at real effects: registry values byte for
// byte, scratch keys and folders that clean up after themselves, child processes and the
// windows they show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qztest {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text);              // the text's bytes, no terminating zero
Bytes text_with_zero(std::string_view text);        // the text's bytes and one zero
Bytes dword_bytes(std::uint32_t value);

// A registry value as stored: whether it exists, its type and its bytes.
struct StoredValue {
    bool exists = false;
    DWORD type = REG_NONE;
    Bytes data;
    bool operator==(const StoredValue&) const = default;
};
// `view` may be KEY_WOW64_64KEY or KEY_WOW64_32KEY to read another registry view.
StoredValue read_value(HKEY root, const std::string& key, const std::string& name, REGSAM view = 0);
bool key_exists(HKEY root, const std::string& key, REGSAM view = 0);
std::vector<std::string> value_names(HKEY root, const std::string& key, REGSAM view = 0);
std::vector<std::string> subkey_names(HKEY root, const std::string& key, REGSAM view = 0);
void delete_tree(HKEY root, const std::string& key, REGSAM view = 0);

// A key of the test's own, removed before and after the test.
class ScratchKey {
public:
    ScratchKey(HKEY root, std::string path);
    ~ScratchKey();
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    const std::string& path() const { return path_; }
    HKEY root() const { return root_; }

private:
    HKEY root_;
    std::string path_;
};

// A fresh folder of the test's own under the temporary folder, removed at the end. Its path
// ends without a backslash.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "\\" + std::string(name); }

private:
    std::string path_;
};
void remove_tree(const std::string& path);

bool file_exists(const std::string& path);
bool folder_exists(const std::string& path);
Bytes read_file(const std::string& path);
void write_file(const std::string& path, std::string_view content);

// The folder of the running test program, without a trailing backslash.
std::string program_folder();
// A program of the build, by file name: every program is built into one folder.
std::string built_program(std::string_view file_name);

// 64-bit Windows by the process's own WOW64 state, independent of the code under test.
bool running_on_64bit_windows();
// The bitness the harness says it runs in ("win32" or "win64"), empty outside ctest.
std::string harness_arch();

// Runs a command line and waits for it to end (at most `timeout_ms`); returns its exit code,
// or -1000 when it could not be started or did not end in time (then it is killed).
long run_and_wait(const std::string& command_line, DWORD timeout_ms = 60000);

// A started child whose windows the test looks at; killed at the end when still running.
class ChildProcess {
public:
    explicit ChildProcess(const std::string& command_line);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    // Exit code after waiting at most `timeout_ms`, or -1000 when still running.
    long wait(DWORD timeout_ms);

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// Another process's part in a test, played by the test child (qz_test_child.exe) in one of its
// fixture modes ("hold <file>", "keep-replacing <source> <target>"). The constructor returns
// once the child says it is in place (it sets a named event), or has ended; the destructor
// ends the child and waits until it is gone, so nothing it held outlives it.
class FixtureProcess {
public:
    explicit FixtureProcess(const std::string& mode_and_arguments, DWORD timeout_ms = 60000);
    ~FixtureProcess();
    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;
    bool in_place() const { return in_place_; }
    DWORD id() const { return id_; }
    // Ends the child now (as the destructor does).
    void end();

private:
    HANDLE ready_ = nullptr;
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    bool in_place_ = false;
};

// Waits until every program that this test program started, and those they started, has
// ended, but for the ones in `still_running` (fixtures that run until they are ended); at most
// `timeout_ms`. True when none was left. A program started in the code under test has then
// done all it was going to do.
bool wait_for_started_programs(const std::vector<DWORD>& still_running, DWORD timeout_ms = 60000);

// Waits up to `timeout_ms` for a top-level window of process `pid` with that class (or any
// class when empty) and title (or any title when null).
HWND wait_for_window(DWORD pid, const char* class_name, const char* title, DWORD timeout_ms);
std::string window_text(HWND window);
// A message box's text and a press of its OK button.
std::string message_box_text(HWND box);
void press_message_box_ok(HWND box);

}  // namespace qztest
