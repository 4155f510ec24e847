// The small, stateless operations through which both programs reach Windows: registry,
// processes, folders and files, shell links, the shell, message boxes, timing, the end of the
// program, and the 64-bit test with its WOW64 redirection switch.
//
// No operation throws or shows anything (the message box apart); each reports only through
// its result.
#pragma once

#include "gbk_text.h"
#include "win32_handles.h"

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <variant>

namespace qz {

// Root numbers: 1 HKEY_CLASSES_ROOT, 2 HKEY_CURRENT_CONFIG, 3 HKEY_CURRENT_USER,
// 4 HKEY_LOCAL_MACHINE, 5 HKEY_USERS. listed_root_key gives nothing for any other number;
// root_key, used by the operations here, takes HKEY_CURRENT_USER for it.
enum RootNumber : int {
    RootClasses = 1,
    RootCurrentConfig = 2,
    RootCurrentUser = 3,
    RootLocalMachine = 4,
    RootUsers = 5,
};
std::optional<HKEY> listed_root_key(int root_number);
HKEY root_key(int root_number);

// What the registry value writer stores: an integer as REG_DWORD, a text as REG_SZ with its
// terminating zero, a byte block as REG_BINARY.
using RegistryValue = std::variant<std::int32_t, Text, ByteBlock>;

// A registry value path split at its last backslash (GBK-aware): the key path below the
// root and the value name. Without a backslash the key path is empty.
struct RegistryValuePath {
    Text key_path;
    Text value_name;
};
RegistryValuePath split_registry_value_path(const Text& path);

bool write_registry_value(int root_number, const Text& path, const RegistryValue& value);
bool delete_registry_item(int root_number, const Text& path);
bool registry_value_exists(int root_number, const Text& path);

enum class ShowMode : int { Hidden = 1, Normal = 2 };

bool run_command_line(const Text& command_line, bool wait, ShowMode show = ShowMode::Normal);

// A program of the system folder by its full path, in quotes, as the first word of a command
// line. Named bare, it would be looked for beside the installer and in the current folder
// first, where whoever can write there may have put a program of that name. On 64-bit Windows
// the path names the system folder that the calling thread's WOW64 redirection makes of it:
// the 32-bit one while redirection is on, the 64-bit one while it is off.
Text system_program(const char* file_name);
// The command line that has the system's command processor run `command` ("cmd /c").
Text command_processor_line(const Text& command);
Text read_environment_variable(const Text& name);

enum class SpecialFolder : int { Desktop = 3, Programs = 6, AppData = 8, Temp = 11 };

Text special_folder_path(SpecialFolder folder);
// Creates the file new (whatever stood at the name is deleted first, never written through)
// and writes the blocks in order. False when the name could not be cleared, the file could not
// be created, or a write or the close failed.
bool write_bytes_to_file(const Text& path, std::initializer_list<ByteBlock> blocks);
// Opens the file at `path` for reading, shared for reading only, and keeps it open only when
// it is a plain file holding exactly the blocks' bytes; otherwise gives back no handle. While
// the handle is open no other process can change, replace or delete the file, so a file the
// program wrote into a folder that others can write is used only as its own.
UniqueHandle hold_file_with_bytes(const Text& path, std::initializer_list<ByteBlock> blocks);
// write_bytes_to_file, then hold_file_with_bytes on what was written.
UniqueHandle write_and_hold_file(const Text& path, std::initializer_list<ByteBlock> blocks);
// Copies the file as write_bytes_to_file writes: whatever stood at the destination's name is
// deleted first and the copy is created new, never through a link placed there.
bool copy_file(const Text& source, const Text& destination);
bool create_directory(const Text& path);

// A folder of this process's own for the programs and the driver package that it writes and
// then runs or hands to the device tool, with a backslash at its end: made new at the first
// call in the system's temporary folder (found through the Windows folder, not through the
// user's environment), with access for SYSTEM and the administrators only. No other user's
// process can put a file into it (a DLL beside a program run from it included), change what
// is there or re-point it; a folder of the user's cannot promise any of that. Empty when it
// could not be made (a later call tries again).
Text private_folder();

// A folder held open while the program writes into it, reached through the path that its
// handle resolves to. While the handle is open Windows refuses to rename or remove the folder
// or any folder above it, and that path goes through no link: nothing re-pointed after the
// folder was opened can send the writes elsewhere.
class HeldFolder {
public:
    HeldFolder() = default;
    // The folder at `path` as it stands; links on the way are followed (a user's folder may
    // be one by the user's own choice).
    static HeldFolder open(const Text& path);
    // A folder of the program's own at `path`: a folder link standing at that name is removed
    // as a link (what it leads to is left alone), and the folder is made when it is missing.
    // Nothing when the name holds a file, or a link that cannot be removed.
    static HeldFolder make_own(const Text& path);

    explicit operator bool() const { return static_cast<bool>(handle_); }
    // The resolved path with a backslash at its end, so that a file name can follow it.
    const Text& path() const { return path_; }

private:
    // A real folder (not a link) at an open handle, with the path the handle resolves to.
    static HeldFolder held(UniqueHandle handle);

    UniqueHandle handle_;
    Text path_;
};

// The link is made in memory and its bytes written as write_bytes_to_file writes them.
bool create_shortcut(const Text& shortcut_file, const Text& target,
                     const std::optional<Text>& description = std::nullopt,
                     const std::optional<Text>& arguments = std::nullopt,
                     const std::optional<Text>& working_folder = std::nullopt);

// Operation 4 is the verb "open"; no operation means the file's default verb.
constexpr int ShellOperationOpen = 4;
void shell_execute(std::optional<int> operation, const Text& file,
                   const std::optional<Text>& parameters = std::nullopt,
                   const std::optional<Text>& working_folder = std::nullopt,
                   std::optional<ShowMode> show = std::nullopt);

constexpr unsigned MessageErrorIcon = 0x10;
int show_message_box(const Text& message, unsigned style,
                     const std::optional<Text>& title = std::nullopt, HWND owner = nullptr);

void sleep_ms(int milliseconds);

// Ends the program from any thread: the registered exit routine runs on the window's thread
// (see program_lifecycle.h), then the process ends with `exit_code`.
[[noreturn]] void end_program(int exit_code);

bool is_64bit_windows();
// 0 switches the calling thread's WOW64 file-system redirection off, keeping its previous
// state; 1 restores that state.
void set_wow64_redirection(int state);

// WOW64 file-system redirection off for the calling thread while the object lives, when
// `switch_off` is true (on 64-bit Windows); back on when it goes, on every path.
class Wow64RedirectionOff {
public:
    explicit Wow64RedirectionOff(bool switch_off) : switched_(switch_off) {
        if (switched_) set_wow64_redirection(0);
    }
    ~Wow64RedirectionOff() {
        if (switched_) set_wow64_redirection(1);
    }
    Wow64RedirectionOff(const Wow64RedirectionOff&) = delete;
    Wow64RedirectionOff& operator=(const Wow64RedirectionOff&) = delete;

private:
    bool switched_;
};

}  // namespace qz
