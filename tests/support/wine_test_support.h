// Helpers for tests that run under Wine and look at real effects: registry values byte for
// byte, scratch keys and folders that clean up after themselves, child processes and the
// windows they show.
#pragma once

#include "win32_handles.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
// Failed comparisons show values as the registry holds them: the type's name, the bytes in
// hexadecimal and, for the text types, the GBK text (shown in UTF-8 so that a log read on
// the build machine shows the characters).
std::string registry_type_name(DWORD type);
void PrintTo(const StoredValue& value, std::ostream* out);
// Snapshots of registry values by name or path, one entry per line.
void PrintTo(const std::map<std::string, StoredValue>& values, std::ostream* out);
void PrintTo(const std::map<std::string, std::vector<std::pair<std::string, StoredValue>>>& keys,
             std::ostream* out);
// Compares two snapshots entry by entry and names only the entries that differ.
::testing::AssertionResult same_values(const std::map<std::string, StoredValue>& actual,
                                       const std::map<std::string, StoredValue>& expected);
// `view` may be KEY_WOW64_64KEY or KEY_WOW64_32KEY to read another registry view.
StoredValue read_value(HKEY root, const std::string& key, const std::string& name, REGSAM view = 0);
bool key_exists(HKEY root, const std::string& key, REGSAM view = 0);
std::vector<std::string> value_names(HKEY root, const std::string& key, REGSAM view = 0);
std::vector<std::string> subkey_names(HKEY root, const std::string& key, REGSAM view = 0);
// The files and folders listed for deletion at the next restart (MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT), in order, as the list names them ("\??\C:\...").
std::vector<std::string> pending_deletions();
void delete_tree(HKEY root, const std::string& key, REGSAM view = 0);
// Makes a key (and the missing ones above it); `options` may be REG_OPTION_VOLATILE. False when
// it could not be made.
bool create_key(HKEY root, const std::string& key, DWORD options = 0);
// Deletes one value, when its key opens.
void delete_value(HKEY root, const std::string& key, const std::string& name, REGSAM view = 0);
// Writes a value, making its key when it is missing; false when either failed.
bool write_value(HKEY root, const std::string& key, const std::string& name, DWORD type, const Bytes& data,
                 REGSAM view = 0);
// A text value: the text's bytes and one zero.
bool write_text(HKEY root, const std::string& key, const std::string& name, const std::string& text,
                DWORD type = REG_SZ, REGSAM view = 0);

// Where the shell finds the current user's folders (Desktop, AppData, ...), one value each.
inline const std::string UserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
// Points one of the current user's folders at `path`.
bool set_user_folder(const std::string& name, const std::string& path);

// The key path with each of its names as the registry stores it, found by listing every
// parent's subkeys; empty when a key of the path is missing. Opening a key ignores letter
// case, so a key made as ".QZS" opens as ".qzs": comparing this path with the expected one
// is how a test sees the case a program wrote.
std::string key_path_as_stored(HKEY root, const std::string& key, REGSAM view = 0);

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
// A file's bytes as a narrow text (GBK as the programs write it); empty when it cannot be read.
std::string read_text_file(const std::string& path);
void write_file(const std::string& path, std::string_view content);

// Sets an environment variable of this process (inherited by the programs it starts), or
// removes it when there is no value, and puts the earlier value back at the end.
class ChangedVariable {
public:
    ChangedVariable(const char* name, const std::optional<std::string>& value);
    ~ChangedVariable();
    ChangedVariable(const ChangedVariable&) = delete;
    ChangedVariable& operator=(const ChangedVariable&) = delete;
    const std::optional<std::string>& earlier() const { return earlier_; }

private:
    const char* name_;
    std::optional<std::string> earlier_;
};

// The folder of the running test program, without a trailing backslash.
std::string program_folder();
// A program of the build, by file name: every program is built into one folder.
std::string built_program(std::string_view file_name);
// The same in quotes, as a command line names it.
std::string quoted_program(std::string_view file_name);

// 64-bit Windows by the process's own WOW64 state, independent of the code under test.
bool running_on_64bit_windows();
// The test runs under Wine (its ntdll tells its version), not on Windows.
bool running_under_wine();
// The bitness the harness says it runs in ("win32" or "win64"), empty outside ctest.
std::string harness_arch();

// How long a test waits for something that is sure to come (a child program's start, its
// window, a record it writes): more than ten times what it takes on a busy two-core machine
// that runs 32-bit Wine through an emulator, and short of the test's own time limit, so that a
// wait that fails says what it waited for.
constexpr DWORD LongWait = 60000;

// Polls `condition` every 50 ms until it holds or `timeout_ms` has passed. For states that
// last once reached (a file written, a window shown), never for a passing one.
template <class Condition>
bool eventually(Condition condition, DWORD timeout_ms = LongWait) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeout_ms) return false;
        Sleep(50);
    }
    return true;
}

// Runs a command line and waits for it to end (at most `timeout_ms`); returns its exit code,
// or -1000 when it could not be started or did not end in time (then it is killed).
long run_and_wait(const std::string& command_line, DWORD timeout_ms = LongWait);

// Starts a command line; the process (its id through `id`), or none when it could not start.
qz::UniqueHandle start_process(const std::string& command_line, DWORD* id = nullptr);

// A started child whose windows the test looks at; killed at the end when still running.
class ChildProcess {
public:
    explicit ChildProcess(const std::string& command_line);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool started() const { return static_cast<bool>(process_); }
    DWORD id() const { return id_; }
    bool running() const;
    // Exit code after waiting at most `timeout_ms`, or -1000 when it was still running (it is
    // ended then).
    long wait(DWORD timeout_ms);

private:
    DWORD id_ = 0;
    qz::UniqueHandle process_;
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
    // Ends the child now (as the destructor does).
    void end();

private:
    qz::UniqueHandle ready_;
    qz::UniqueHandle process_;
    bool in_place_ = false;
};

// The programs that `parent` started, and theirs, running now (ids).
std::vector<DWORD> running_descendants(DWORD parent);

// The programs that this test program starts from now on, and those they start. The ones
// running when it is made (fixtures, and Wine's own services, which the first program of a
// prefix starts) are left out.
class ProgramsStartedFromNow {
public:
    ProgramsStartedFromNow();
    // Waits until each of them has ended, at most `timeout_ms`; true when none was left. A
    // program started by the code under test has then done all it was going to do.
    bool wait_until_ended(DWORD timeout_ms = 60000) const;

private:
    std::vector<DWORD> running_before_;
};

// Waits up to `timeout_ms` for a top-level window of process `pid` with that class (or any
// class when empty) and title (or any title when null).
HWND wait_for_window(DWORD pid, const char* class_name, const char* title, DWORD timeout_ms = LongWait);
std::string window_text(HWND window);
// A message box's text (waiting for the box to get it) and a press of its OK button.
std::string message_box_text(HWND box);
void press_message_box_ok(HWND box);

}  // namespace qztest
