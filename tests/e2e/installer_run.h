// One run of the real installer as a user meets it: a copy of qZ-Audio-driver.exe in a folder
// of the test's own, its window, the message boxes, and the exit code. (What happens to the
// window's units, and the programs the installer starts, are recorded by
// qztest::WindowRecorder.)
#pragma once

#include "installer_window_driver.h"
#include "win32_handles.h"
#include "window_recorder.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// The installer copied into a fresh folder of the test's own: the copy is what runs, so that
// what lies beside it (the folder Windows searches first for what a program loads) is the
// test's, not the build's.
class InstallerCopy {
public:
    InstallerCopy();
    const std::string& program() const { return program_; }

private:
    qztest::ScratchFolder folder_{"e2e-installer"};
    std::string program_;
};

// The command lines that the installer gave its own CreateProcessA calls, in order, as the
// window recorder saw them (the programs that those programs start are not seen).
std::vector<std::string> started_command_lines(const std::vector<qztest::WindowEvent>& events);

// Holds the stand-ins that may be held (the run-time redistributable's setup) until release()
// or the end of the object: a program that waited for one of them stalls meanwhile.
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
    // The installer's window took input while the box was up. A box of the window's thread is
    // modal for that thread's windows; one of the worker thread leaves the window enabled.
    bool form_enabled = false;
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
