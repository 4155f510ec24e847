// The kit's default skin: the form's frame and background picture, the faces of the
// buttons, the progress bar and the colours and font of captions. Everything is drawn with
// GDI, in form coordinates, so that any unit can paint the background behind itself.
#pragma once

#include "form.h"

#include <windows.h>

namespace qz::ui::skin {

constexpr int TitleBandHeight = 22;
constexpr int BottomBandTop = 330;

// The close box in the title band of a form of that width.
RECT close_box(int form_width);

void paint_form(HDC dc, int width, int height, const char* title);
// The form's background at the place of `unit`, into the unit's own device context.
void paint_behind(HWND unit, HDC dc);

void draw_button_face(HDC dc, const RECT& rect, ButtonFace face, bool pressed);
void draw_progress(HDC dc, const RECT& rect, int position);

HFONT caption_font();
COLORREF caption_colour();
// Colours of the units the platform draws itself (agreement box, licence view).
HBRUSH bottom_band_brush();
COLORREF bottom_band_colour();
HBRUSH text_view_brush();

}  // namespace qz::ui::skin
