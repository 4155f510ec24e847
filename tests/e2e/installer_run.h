// One run of the real installer as a user meets it: a copy of qZ-Audio-driver.exe in a folder
// of the test's own (optionally with the recording command processor beside it), its window,
// the message boxes, and the exit code. (What happens to the window's units, and the programs
// the installer starts, are recorded by qztest::WindowRecorder.)
#pragma once

#include "installer_window_driver.h"
#include "win32_handles.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

enum class CommandProcessor {
    Real,       // the installer's "cmd" is Wine's own command processor
    Recording,  // the stand-in cmd.exe (cmd_recorder.cpp) lies beside the installer's copy
};

// The installer copied into a fresh folder. The copy is what runs, so that the recording
// command processor, when present, is the first "cmd" that the installer's process finds.
class InstallerCopy {
public:
    explicit InstallerCopy(CommandProcessor command_processor);
    const std::string& program() const { return program_; }
    // The command lines the recording command processor received, in order.
    std::vector<std::string> commands() const;

private:
    qztest::ScratchFolder folder_{"e2e-installer"};
    std::string program_;
};

// Holds the stand-ins that may be held (the run-time redistributable's setup, the command
// processor's opening of a document) until release() or the end of the object: a program that
// waited for one of them stalls meanwhile.
class StandInHold {
public:
    StandInHold();
    ~StandInHold();
    StandInHold(const StandInHold&) = delete;
    StandInHold& operator=(const StandInHold&) = delete;
    void release();

private:
    qz::UniqueHandle released_;
};

// Clicks a button without waiting for its handler (the install click runs the whole
// unpacking on the window's thread).
void post_click(const qztest::InstallerWindow& window, int control_id);

// Saves what the screen shows of the window as a bitmap file. Every installer of the tests
// that run side by side sits at the same place on the one shared screen, and so do their
// message boxes (in its middle): for the picture the window is moved to the screen's lower
// right corner, where none of them lies, raised and repainted, and then put back.
bool save_window_picture(const qztest::InstallerWindow& window, const std::string& path);

// Waits for the installer's message box "qZ Audio Driver"; null when none came in time.
HWND wait_for_message_box(const qztest::InstallerWindow& window, DWORD timeout_ms);

// What a message box said and how it looked.
struct MessageBoxSeen {
    bool shown = false;
    std::string text;
    bool error_icon = false;
    bool owned = false;  // the box has an owner window
};
// Waits for the box, reads it, takes `screenshot` of the window (when given) while the box
// is open, and presses OK.
MessageBoxSeen answer_message_box(const qztest::InstallerWindow& window, DWORD timeout_ms,
                                  const std::string& screenshot = "");

// Gives the programs that the (ended) process `pid` left running `grace_ms` to end by
// themselves, then ends the ones still running (they were started for this test), so that
// nothing outlives the test. Returns how many it had to end.
int end_leftover_children(DWORD pid, DWORD grace_ms);

// The longest wait for one step of an installation (the unpacking, the registrations, the
// driver step): generous, as the 32-bit programs may run under an emulator on a busy machine,
// and below the cases' time limits, so that a step that never ends fails with its message.
constexpr DWORD InstallationTimeoutMs = 180000;

}  // namespace e2e
