// The kit's units as the program sees them: small handles that name a unit of the form by its
// control id. Every setting may be written or read from any thread (see form_thread.h); a
// setting written is on the screen when the call returns.
// The handles hold no resources, so they can live in globals for the whole run.
#pragma once

#include "gbk_text.h"

#include <windows.h>

namespace qz::ui {

// Progress bar messages of the kit's own progress bar (the common control's numbers); the
// position is read only from outside, by tests.
constexpr UINT ProgressSetPosition = WM_USER + 2;  // PBM_SETPOS
constexpr UINT ProgressGetPosition = WM_USER + 8;  // PBM_GETPOS

class Unit {
public:
    constexpr explicit Unit(int control_id) : control_id_(control_id) {}
    // The unit's window, or nullptr when the form does not exist.
    HWND window() const;

    // Shown or hidden: 1 shown, 0 hidden. A hidden unit keeps its caption, content or
    // position.
    void set_shown(int shown) const;
    int shown() const;

    // Place inside the form, in pixels.
    void set_left(int left) const;
    int width() const;

private:
    int control_id_;
};

class ButtonEx : public Unit {
public:
    using Unit::Unit;
};

class LabelEx : public Unit {
public:
    using Unit::Unit;
    void set_caption(const Text& caption) const;
};

class EditboxEx : public Unit {
public:
    using Unit::Unit;
    void set_content(const Text& content) const;
};

class ChoiceboxEx : public Unit {
public:
    using Unit::Unit;
    // 1 ticked, 0 not.
    int ticked() const;
    void set_ticked(int ticked) const;
};

class ProgressbarEx : public Unit {
public:
    using Unit::Unit;
    // A percentage, 0 to 100.
    void set_position(int percentage) const;
};

// The form window's own width in pixels (0 when it does not exist).
int form_width();

}  // namespace qz::ui
