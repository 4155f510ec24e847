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
void PrintTo(const UnitPlace& place, std::ostream* out);
void PrintTo(const UnitState& state, std::ostream* out);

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

    // Real mouse input through the system's input queue, as a user's hand gives it, so the
    // window's own hit test decides what a press means. The window is put above every other
    // window first (the screen is shared); false when the pointer did not get there or another
    // window still lies under it. The effect comes when the window's thread takes the input.
    // A left click on the close box at the right end of the title band:
    bool click_close_box() const;
    // A press on the title band (away from the close box), a move by dx, dy once the window's
    // move loop has started (false when it does not), a release:
    bool drag_title_band(int dx, int dy) const;

    // Saves what the screen shows of the window as a bitmap file.
    bool save_screenshot(const std::string& path) const;

    // Asks the window to close and returns the program's exit code (-1000: did not end).
    long close(DWORD timeout_ms = 60000);
    // Waits for the program to end by itself.
    long wait(DWORD timeout_ms) { return child_.wait(timeout_ms); }
    bool running() const { return child_.running(); }

private:
    ChildProcess child_;
    HWND form_ = nullptr;
};

// A handler of our own for an address scheme, removed again at the end: the shell opens
// addresses of the scheme with the test child's record mode, which writes the address, the
// child's current folder and its show state to the file that QZ_RECORD_FILE names. Wine opens
// an address with the verb "open" whether the caller names it or asks for the default verb.
class SchemeHandler {
public:
    explicit SchemeHandler(const std::string& address);
    ~SchemeHandler();
    SchemeHandler(const SchemeHandler&) = delete;
    SchemeHandler& operator=(const SchemeHandler&) = delete;
    bool registered() const { return registered_; }

private:
    std::string scheme_;
    bool registered_ = false;
};

// Makes `folder` the test's current folder (which programs it starts inherit) and puts the
// earlier one back at the end.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string earlier_;
};

// The build's folder for test artefacts (build/artefacts), created when missing.
std::string artefact_folder();

}  // namespace qztest
