/*
 * Draws the installer form's look with plain GDI: a dark title band with a close cross, a blue
 * gradient area with the emblem text and wave arcs, and a bottom band, plus owner-drawn button
 * faces and the progress bar. Colours are fixed constants. Brushes and pens for one drawing are
 * created and deleted per call, while fonts and the bottom band brush are function statics kept
 * for the program's life. Selection restores a device context's previous object at scope end, and
 * paint_behind lets transparent units reuse paint_form for the background under them.
 */
#include "skin.h"
#include "win32_handles.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qz::ui::skin {

namespace {

// Selects an object into a device context for one scope.
class Selection {
public:
    // Declare the GDI object before its Selection: locals are destroyed in reverse order, so the
    // previous object is selected back before the GdiObject deletes the one that was selected.
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { SelectObject(dc_, previous_); }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

constexpr COLORREF TitleBand = RGB(14, 20, 28);
constexpr COLORREF TitleText = RGB(200, 210, 222);
constexpr COLORREF AreaTop = RGB(30, 56, 84);
constexpr COLORREF AreaBottom = RGB(16, 28, 42);
constexpr COLORREF BottomBand = RGB(12, 18, 26);
constexpr COLORREF Edge = RGB(44, 76, 108);
constexpr COLORREF Emblem = RGB(64, 104, 144);
constexpr COLORREF Caption = RGB(214, 224, 236);

// Steps linearly from `from` to `to`, per channel, in integer arithmetic, and std::max keeps steps
// of 0 from dividing by zero. Example: 200 blended toward 0 at step 1 of 4 gives 200 + (0 - 200) *
// 1 / 4 = 150.
COLORREF blend(COLORREF from, COLORREF to, int step, int steps) {
    auto mix = [&](int a, int b) { return a + (b - a) * step / std::max(steps, 1); };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}

void fill(HDC dc, const RECT& rect, COLORREF colour) {
    GdiObject brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

// Fills one row per pixel with step y of height - 1, so the first row is exactly `top` and the
// last exactly `bottom`. A one-row rect gets steps of 0, which blend clamps, and comes out as
// `top`.
void vertical_gradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
    int height = rect.bottom - rect.top;
    for (int y = 0; y < height; ++y) {
        RECT line{rect.left, rect.top + y, rect.right, rect.top + y + 1};
        fill(dc, line, blend(top, bottom, y, height - 1));
    }
}

void text_at(HDC dc, int x, int y, const char* text, HFONT font, COLORREF colour) {
    Selection font_in(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

// A negative height asks GDI for a character height of that many logical units instead of a cell
// height.
HFONT make_font(int height, int weight, const char* face) {
    return CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
}

// Created on first use and kept until the program ends, so callers must not delete the handle.
HFONT emblem_font() {
    static GdiObject font(make_font(44, FW_BOLD, "Tahoma"));
    return static_cast<HFONT>(font.get());
}

HFONT title_font() {
    static GdiObject font(make_font(12, FW_BOLD, "Tahoma"));
    return static_cast<HFONT>(font.get());
}

// Sound waves beside the emblem.
void paint_waves(HDC dc, int cx, int cy) {
    // Draws four arcs, with radius 18, 34, 50 and 66 around (cx, cy), each between the rays
    // through its box's lower-right and upper-right corners. The null brush keeps them unfilled.
    GdiObject pen(CreatePen(PS_SOLID, 3, Emblem));
    Selection pen_in(dc, pen.get());
    Selection brush_in(dc, GetStockObject(NULL_BRUSH));
    for (int r = 18; r <= 66; r += 16) {
        Arc(dc, cx - r, cy - r, cx + r, cy + r, cx + r, cy + r, cx + r, cy - r);
    }
}

}  // namespace

// Shared by painting and by the form's hit testing and click handling, so the drawn cross and the
// clickable area agree. For a 400-pixel form it is {374, 3, 394, 19}.
RECT close_box(int form_width) { return RECT{form_width - 26, 3, form_width - 6, 19}; }

// Draws back to front: title band, title, close cross, gradient area, emblem and waves, bottom
// band with its top edge line, and last a one-pixel unfilled frame around the whole form. The
// emblem and the waves sit at fixed positions.
void paint_form(HDC dc, int width, int height, const char* title) {
    RECT band{0, 0, width, TitleBandHeight};
    fill(dc, band, TitleBand);
    text_at(dc, 10, 4, title, title_font(), TitleText);
    RECT box = close_box(width);
    {
        GdiObject pen(CreatePen(PS_SOLID, 2, TitleText));
        Selection pen_in(dc, pen.get());
        MoveToEx(dc, box.left + 5, box.top + 3, nullptr);
        LineTo(dc, box.right - 5, box.bottom - 3);
        MoveToEx(dc, box.right - 5, box.top + 3, nullptr);
        LineTo(dc, box.left + 5, box.bottom - 3);
    }
    vertical_gradient(dc, RECT{0, TitleBandHeight, width, BottomBandTop}, AreaTop, AreaBottom);
    text_at(dc, 190, 140, "qZ Audio Driver", emblem_font(), Emblem);
    paint_waves(dc, 110, 166);
    fill(dc, RECT{0, BottomBandTop, width, height}, BottomBand);
    fill(dc, RECT{0, BottomBandTop, width, BottomBandTop + 1}, Edge);
    GdiObject pen(CreatePen(PS_SOLID, 1, Edge));
    Selection pen_in(dc, pen.get());
    Selection brush_in(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, width, height);
}

// The unit's screen origin is mapped into form client coordinates and the viewport is shifted by
// its negative, so the form's picture lines up under the unit. For a unit at (40, 300), the form
// point (40, 300) lands on the unit's (0, 0).
void paint_behind(HWND unit, HDC dc) {
    HWND form = GetParent(unit);
    RECT unit_rect{};
    GetWindowRect(unit, &unit_rect);
    POINT origin{unit_rect.left, unit_rect.top};
    MapWindowPoints(HWND_DESKTOP, form, &origin, 1);
    RECT form_rect{};
    GetClientRect(form, &form_rect);
    char title[64] = {};
    GetWindowTextA(form, title, sizeof(title));
    POINT previous{};
    SetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
    paint_form(dc, form_rect.right, form_rect.bottom, title);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

void draw_button_face(HDC dc, const RECT& rect, ButtonFace face, bool pressed) {
    int w = rect.right - rect.left;
    int h = rect.bottom - rect.top;
    GdiObject white_pen(CreatePen(PS_SOLID, 2, RGB(255, 255, 255)));
    GdiObject white(CreateSolidBrush(RGB(255, 255, 255)));
    switch (face) {
    case ButtonFace::DefaultSkin: {
        // A rounded green face with an "install" arrow into a tray.
        GdiObject region(CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, 14, 14));
        SelectClipRgn(dc, static_cast<HRGN>(region.get()));
        COLORREF top = pressed ? RGB(34, 128, 66) : RGB(72, 190, 104);
        COLORREF bottom = pressed ? RGB(24, 96, 50) : RGB(30, 128, 62);
        vertical_gradient(dc, rect, top, bottom);
        SelectClipRgn(dc, nullptr);
        GdiObject frame(CreateSolidBrush(RGB(18, 78, 40)));
        FrameRgn(dc, static_cast<HRGN>(region.get()), static_cast<HBRUSH>(frame.get()), 1, 1);
        int cx = rect.left + w / 2;
        int cy = rect.top + h / 2;
        Selection pen_in(dc, white_pen.get());
        Selection brush_in(dc, white.get());
        RECT shaft{cx - 3, cy - 15, cx + 3, cy + 1};
        FillRect(dc, &shaft, static_cast<HBRUSH>(white.get()));
        POINT head[] = {{cx - 10, cy}, {cx + 10, cy}, {cx, cy + 10}};
        Polygon(dc, head, 3);
        MoveToEx(dc, cx - 16, cy + 6, nullptr);
        LineTo(dc, cx - 16, cy + 15);
        LineTo(dc, cx + 16, cy + 15);
        LineTo(dc, cx + 16, cy + 5);
        break;
    }
    case ButtonFace::Contact:
    case ButtonFace::Shop: {
        COLORREF disc = face == ButtonFace::Contact ? RGB(40, 120, 200) : RGB(226, 138, 40);
        // A pressed disc moves a quarter of the way toward black.
        if (pressed) disc = blend(disc, RGB(0, 0, 0), 1, 4);
        fill(dc, rect, BottomBand);
        GdiObject brush(CreateSolidBrush(disc));
        Selection brush_in(dc, brush.get());
        Selection pen_in(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
        Selection white_in(dc, white.get());
        // The pictures sit at fixed offsets from the top-left corner, up to 25 pixels in, so they
        // do not scale with the button.
        int x = rect.left;
        int y = rect.top;
        if (face == ButtonFace::Contact) {
            Ellipse(dc, x + 7, y + 8, x + 25, y + 21);
            POINT tail[] = {{x + 10, y + 18}, {x + 15, y + 19}, {x + 9, y + 25}};
            Polygon(dc, tail, 3);
        } else {
            Rectangle(dc, x + 9, y + 13, x + 24, y + 25);
            Selection ring_in(dc, white_pen.get());
            Selection hollow(dc, GetStockObject(NULL_BRUSH));
            Arc(dc, x + 12, y + 7, x + 21, y + 18, x + 21, y + 13, x + 12, y + 13);
        }
        break;
    }
    case ButtonFace::None:
        fill(dc, rect, BottomBand);
        break;
    }
}

void draw_progress(HDC dc, const RECT& rect, int position) {
    fill(dc, rect, RGB(30, 40, 52));
    // Example: a 202-pixel-wide bar leaves 200 pixels inside its frame; position 50 fills 100 of
    // them, and 150 is clamped to 100, which fills all 200.
    int clamped = std::clamp(position, 0, 100);
    int inner = rect.right - rect.left - 2;
    RECT bar{rect.left + 1, rect.top + 1, rect.left + 1 + inner * clamped / 100, rect.bottom - 1};
    if (bar.right > bar.left) vertical_gradient(dc, bar, RGB(90, 210, 120), RGB(36, 140, 70));
    GdiObject edge(CreateSolidBrush(Edge));
    FrameRect(dc, &rect, static_cast<HBRUSH>(edge.get()));
}

// Sent to standard controls through WM_SETFONT and used by labels directly, so it lives for the
// whole program.
HFONT caption_font() {
    static GdiObject font(make_font(12, FW_NORMAL, "SimSun"));
    return static_cast<HFONT>(font.get());
}

COLORREF caption_colour() { return Caption; }

// Returned for WM_CTLCOLOR messages, so it must stay alive after the call, which a static brush
// does.
HBRUSH bottom_band_brush() {
    static GdiObject brush(CreateSolidBrush(BottomBand));
    return static_cast<HBRUSH>(brush.get());
}

COLORREF bottom_band_colour() { return BottomBand; }

// A stock brush, so nothing is created and nothing has to be deleted.
HBRUSH text_view_brush() { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }

}  // namespace qz::ui::skin
