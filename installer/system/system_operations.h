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

class HeldFolder;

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

// A program of the system folder by its full path, in quotes: a word for the start of a command
// line. Named bare, it would be looked for beside the installer and in the current folder
// first, where whoever can write there may have put a program of that name. On 64-bit Windows
// the path names the system folder that the calling thread's WOW64 redirection makes of it:
// the 32-bit one while redirection is on, the 64-bit one while it is off.
Text quoted_system_program(const char* file_name);
// The command line that has the system's command processor run `command`: its full path, /d so
// that it runs no AutoRun command of the user's settings first, and /c with the command in
// one more pair of quotes, the pair that cmd takes off (whatever quotes the command holds
// itself then stay as they are).
Text command_processor_line(const Text& command);

enum class SpecialFolder : int { Desktop = 3, Programs = 6, Temp = 11 };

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
// Copies the file into the destination's folder as HeldFolder::copy_file does: new, never
// through a link at its name, and never onto the source itself.
bool copy_file(const Text& source, const Text& destination);
bool create_directory(const Text& path);

// The link is made in memory and its bytes written as write_bytes_to_file writes them.
bool create_shortcut(const Text& shortcut_file, const Text& target,
                     const std::optional<Text>& description = std::nullopt,
                     const std::optional<Text>& arguments = std::nullopt,
                     const std::optional<Text>& working_folder = std::nullopt);
// The same link written as the file `name` of a held folder (HeldFolder::write_file), with the
// link extension added as above.
bool create_shortcut(const HeldFolder& folder, const Text& name, const Text& target,
                     const std::optional<Text>& description = std::nullopt);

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
