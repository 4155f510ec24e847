#include "units.h"
#include "form_thread.h"

namespace qz::ui {

namespace {

// Left edge and top of a unit inside the form.
POINT place_in_form(HWND unit) {
    RECT rect{};
    GetWindowRect(unit, &rect);
    POINT corner{rect.left, rect.top};
    MapWindowPoints(HWND_DESKTOP, GetParent(unit), &corner, 1);
    return corner;
}

// A setting that was written shows on the screen before the call returns, also while the
// form's thread is busy and runs no message loop (the install click unpacks on it).
void paint_now() {
    if (HWND form = form_window()) RedrawWindow(form, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace

HWND Unit::window() const {
    HWND form = form_window();
    return form ? GetDlgItem(form, control_id_) : nullptr;
}

void Unit::set_shown(int shown) const {
    on_form_thread([&] {
        if (HWND unit = window()) ShowWindow(unit, shown ? SW_SHOW : SW_HIDE);
        paint_now();
    });
}

int Unit::shown() const {
    int result = 0;
    on_form_thread([&] {
        if (HWND unit = window()) result = (GetWindowLongA(unit, GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
    });
    return result;
}

void Unit::set_left(int left) const {
    on_form_thread([&] {
        if (HWND unit = window()) {
            SetWindowPos(unit, nullptr, left, place_in_form(unit).y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        paint_now();
    });
}

int Unit::width() const {
    int result = 0;
    on_form_thread([&] {
        RECT rect{};
        if (HWND unit = window(); unit && GetWindowRect(unit, &rect)) result = rect.right - rect.left;
    });
    return result;
}

void LabelEx::set_caption(const Text& caption) const {
    on_form_thread([&] {
        if (HWND unit = window()) SetWindowTextA(unit, caption.c_str());
        paint_now();
    });
}

void EditboxEx::set_content(const Text& content) const {
    on_form_thread([&] {
        if (HWND unit = window()) SetWindowTextA(unit, content.c_str());
        paint_now();
    });
}

int ChoiceboxEx::ticked() const {
    int result = 0;
    on_form_thread([&] {
        if (HWND unit = window()) result = SendMessageA(unit, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    });
    return result;
}

void ChoiceboxEx::set_ticked(int ticked) const {
    on_form_thread([&] {
        if (HWND unit = window()) SendMessageA(unit, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
        paint_now();
    });
}

void ProgressbarEx::set_position(int percentage) const {
    on_form_thread([&] {
        HWND unit = window();
        if (!unit) return;
        // The unpacking sets a position for every entry, most of them the one already shown:
        // only a change is painted.
        if (SendMessageA(unit, ProgressSetPosition, static_cast<WPARAM>(percentage), 0) != percentage) paint_now();
    });
}

int form_width() {
    int result = 0;
    on_form_thread([&] {
        RECT rect{};
        if (GetWindowRect(form_window(), &rect)) result = rect.right - rect.left;
    });
    return result;
}

}  // namespace qz::ui
