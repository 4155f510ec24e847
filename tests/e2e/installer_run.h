// One run of the real installer as a user meets it: a copy of qZ-Audio-driver.exe in a folder
// of the test's own (optionally with the recording command processor beside it), its window,
// a record of the status line's captions, the message boxes, and the exit code.
#pragma once

#include "installer_window_driver.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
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

// Polls the status line every 20 ms on a thread of its own and keeps each caption that
// differs from the one before it.
class CaptionRecorder {
public:
    explicit CaptionRecorder(HWND status_line);
    ~CaptionRecorder();
    CaptionRecorder(const CaptionRecorder&) = delete;
    CaptionRecorder& operator=(const CaptionRecorder&) = delete;
    std::vector<std::string> captions() const;

private:
    void poll();
    HWND status_line_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> captions_;
    std::thread thread_;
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

// Whether the captions are in the order of `expected` (each at most once, none foreign) and
// hold every one of `required`.
::testing::AssertionResult captions_in_order(const std::vector<std::string>& seen,
                                             const std::vector<std::string>& expected,
                                             const std::vector<std::string>& required);

// The programs that `pid` started, and theirs, still running now (ids).
std::vector<DWORD> running_descendants(DWORD pid);
// Gives the programs that the (ended) process `pid` left running `grace_ms` to end by
// themselves, then ends the ones still running (they were started for this test), so that
// nothing outlives the test. Returns how many it had to end.
int end_leftover_children(DWORD pid, DWORD grace_ms);

// Generous limits: the 32-bit prefix runs under an emulator.
constexpr DWORD InstallationTimeoutMs = 420000;

}  // namespace e2e
