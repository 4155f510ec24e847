// A test driver for the installer's window: starts a build of the installer, finds its window
// qzTool and the units by control id, reads their state, clicks them, and closes the window.
#pragma once

#include "wine_test_support.h"

#include <windows.h>

#include <string>

namespace qztest {

struct UnitPlace {
    int left, top, width, height;
    bool operator==(const UnitPlace&) const = default;
};

// Everything a unit shows that a test compares before and after an action.
struct UnitState {
    UnitPlace place;
    bool shown;
    std::string text;
    long value;  // ticked state or progress position; 0 for other units
    bool operator==(const UnitState&) const = default;
};

class InstallerWindow {
public:
    // Starts `program` (a file of the build, or a full path) with `arguments` and waits until
    // its window is shown.
    explicit InstallerWindow(const std::string& program = "qZ-Audio-driver.exe",
                             const std::string& arguments = "");
    InstallerWindow(const InstallerWindow&) = delete;
    InstallerWindow& operator=(const InstallerWindow&) = delete;

    bool ready() const { return form_ != nullptr; }
    DWORD process_id() const { return child_.id(); }
    HWND form() const { return form_; }
    HWND unit(int control_id) const;

    UnitPlace form_place() const;
    UnitPlace place(int control_id) const;  // inside the window
    bool shown(int control_id) const;
    std::string text(int control_id) const;
    long ticked(int control_id) const;
    long progress(int control_id) const;
    UnitState state(int control_id) const;

    void click_button(int control_id) const;  // BM_CLICK
    void click_label(int control_id) const;   // a left mouse press and release

    // Saves what the screen shows of the window as a bitmap file.
    bool save_screenshot(const std::string& path) const;

    // Asks the window to close and returns the program's exit code (-1000: did not end).
    long close(DWORD timeout_ms = 60000);
    // Waits for the program to end by itself.
    long wait(DWORD timeout_ms) { return child_.wait(timeout_ms); }

private:
    ChildProcess child_;
    HWND form_ = nullptr;
};

// Polls `condition` every 50 ms until it holds or `timeout_ms` has passed.
template <class Condition>
bool eventually(Condition condition, DWORD timeout_ms = 30000) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeout_ms) return false;
        Sleep(50);
    }
    return true;
}

// The build's folder for test artefacts (build/artefacts), created when missing.
std::string artefact_folder();

}  // namespace qztest
