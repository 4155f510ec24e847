// Loading a form: the top-level window and its units, created from one table, with the kit's
// default skin drawn by the window unit, and the units' click events dispatched to handlers.
#pragma once

#include <windows.h>

#include <span>

namespace qz::ui {

enum class UnitKind {
    WindowEx,       // draws the form's frame and background; no window of its own
    ButtonEx,
    LabelEx,
    ChoiceboxEx,
    ProgressbarEx,
    EditboxEx,
    Component,      // a unit without a visible form at run time
};

// What a ButtonEx shows on its face: all faces are pictures of the kit's skin.
enum class ButtonFace { None, DefaultSkin, Contact, Shop };

struct UnitForm {
    const char* name;
    UnitKind kind;
    int control_id;  // 0 for units without a window
    int left, top, width, height;
    const char* caption;
    ButtonFace face = ButtonFace::None;
};

struct UnitEvent {
    int control_id;
    void (*on_click)();
};

struct WindowForm {
    const char* title;
    int left, top, width, height;
};

// Creates the form and its units on the calling thread, runs `on_loaded` once they all exist,
// then shows the form. The tables must live as long as the form. Returns the form window, or
// nullptr when it could not be created.
HWND load_window(const WindowForm& form, std::span<const UnitForm> units,
                 std::span<const UnitEvent> events, void (*on_loaded)());

// Runs the calling thread's message loop until the form has been closed.
void run_message_loop();

}  // namespace qz::ui
