/*
 * Builds the installer's single form from tables. load_window registers three window classes,
 * stores the unit and event tables in file-scope spans, creates the top-level window and one child
 * per unit, and hands the form's handle to form_thread so other threads can reach it.
 * form_procedure then paints the frame through skin, turns the title band into a drag handle,
 * routes click notifications to the events table by control id and picks colours for child
 * controls. The label and progress classes keep their state in each window's user-data slot.
 * run_message_loop drives everything until WM_DESTROY posts the quit message.
 */
#include "form.h"
#include "form_thread.h"
#include "skin.h"
#include "units.h"

#include <windowsx.h>

namespace qz::ui {

namespace {

// Class names registered by load_window; create_unit names the label and progress classes when it
// makes units of those kinds.
constexpr char FormClass[] = "qzToolForm";
constexpr char LabelClass[] = "qzLabelEx";
constexpr char ProgressClass[] = "qzProgressbarEx";

// The loaded form's tables; the form is loaded once per program.
std::span<const UnitForm> loaded_units;
std::span<const UnitEvent> loaded_events;

// Linear search by control id that returns the first matching row, or nullptr for ids not in the
// table, such as 0.
const UnitForm* unit_form(int control_id) {
    for (const UnitForm& unit : loaded_units) {
        if (unit.control_id == control_id) return &unit;
    }
    return nullptr;
}

// Every row with this id and a handler runs, in table order, so one control may have several
// handlers.
void dispatch_click(int control_id) {
    for (const UnitEvent& event : loaded_events) {
        if (event.control_id == control_id && event.on_click) event.on_click();
    }
}

bool in_rect(const RECT& rect, POINT point) { return PtInRect(&rect, point) != FALSE; }

LRESULT CALLBACK form_procedure(HWND form, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(form, &paint);
        RECT client{};
        GetClientRect(form, &client);
        char title[64] = {};
        GetWindowTextA(form, title, sizeof(title));
        skin::paint_form(dc, client.right, client.bottom, title);
        EndPaint(form, &paint);
        return 0;
    }
    case WM_NCHITTEST: {
        // The title band moves the form, as a frame's caption would.
        POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        // WM_NCHITTEST carries screen coordinates, so the point is moved into client space before
        // it is compared with the band and the close box.
        ScreenToClient(form, &point);
        RECT client{};
        GetClientRect(form, &client);
        // Leaving the close box out of the caption area keeps it a client hit, so a click there
        // reaches WM_LBUTTONUP below instead of starting a drag.
        if (point.y >= 0 && point.y < skin::TitleBandHeight &&
            !in_rect(skin::close_box(client.right), point)) {
            return HTCAPTION;
        }
        return HTCLIENT;
    }
    case WM_LBUTTONUP: {
        POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        RECT client{};
        GetClientRect(form, &client);
        // WM_LBUTTONUP already gives client coordinates. Posting WM_CLOSE lets DefWindowProcA
        // destroy the form, which leads to WM_DESTROY below.
        if (in_rect(skin::close_box(client.right), point)) PostMessageA(form, WM_CLOSE, 0, 0);
        return 0;
    }
    case WM_COMMAND:
        // BN_CLICKED and STN_CLICKED are both 0.
        if (HIWORD(wparam) == BN_CLICKED && lparam != 0) dispatch_click(LOWORD(wparam));
        return 0;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        // Only ButtonEx units are owner-drawn; a button whose id has no row is still painted, with
        // the plain None face.
        const UnitForm* unit = unit_form(static_cast<int>(item->CtlID));
        skin::draw_button_face(item->hDC, item->rcItem, unit ? unit->face : ButtonFace::None,
                               (item->itemState & ODS_SELECTED) != 0);
        return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wparam);
        const UnitForm* unit = unit_form(GetDlgCtrlID(reinterpret_cast<HWND>(lparam)));
        // The read-only edit box gets black text on white. Every other child, checkboxes included,
        // gets the caption colour on the bottom band's brush, which must outlive the call, hence
        // skin's static brush.
        if (unit && unit->kind == UnitKind::EditboxEx) {
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            return reinterpret_cast<LRESULT>(skin::text_view_brush());
        }
        SetTextColor(dc, skin::caption_colour());
        SetBkColor(dc, skin::bottom_band_colour());
        return reinterpret_cast<LRESULT>(skin::bottom_band_brush());
    }
    // Clearing the shared handle makes later hand-offs from a worker see no form and drop their
    // work; the posted quit message ends run_message_loop.
    case WM_DESTROY:
        set_form_window(nullptr);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(form, message, wparam, lparam);
    }
}

// A caption on the form's background; a click on it notifies the form like a button does.
LRESULT CALLBACK label_procedure(HWND label, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(label, &paint);
        // The label has no background of its own: paint_behind draws the form's picture under it,
        // so erasing is suppressed and the text is drawn transparently on top.
        skin::paint_behind(label, dc);
        char caption[256] = {};
        int length = GetWindowTextA(label, caption, sizeof(caption));
        RECT client{};
        GetClientRect(label, &client);
        HGDIOBJ previous = SelectObject(dc, skin::caption_font());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, skin::caption_colour());
        DrawTextA(dc, caption, length, &client, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, previous);
        EndPaint(label, &paint);
        return 0;
    }
    case WM_SETTEXT: {
        // Because painting is custom, a new caption would not show until the next repaint, so the
        // default handler stores the text and then the whole label is invalidated.
        LRESULT result = DefWindowProcA(label, message, wparam, lparam);
        InvalidateRect(label, nullptr, FALSE);
        return result;
    }
    case WM_LBUTTONDOWN:
        // The user-data slot is a pressed flag: a click counts only when the button went down on
        // this label, so a release after dragging in from elsewhere sends nothing.
        SetWindowLongPtrA(label, GWLP_USERDATA, 1);
        return 0;
    case WM_LBUTTONUP:
        if (GetWindowLongPtrA(label, GWLP_USERDATA) == 1) {
            SetWindowLongPtrA(label, GWLP_USERDATA, 0);
            // STN_CLICKED is 0 like BN_CLICKED, and lparam is the label's handle, so
            // form_procedure's check treats this exactly as a button click.
            SendMessageA(GetParent(label), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(label), STN_CLICKED),
                         reinterpret_cast<LPARAM>(label));
        }
        return 0;
    default:
        return DefWindowProcA(label, message, wparam, lparam);
    }
}

// A bar that shows a percentage; it keeps its position while hidden.
LRESULT CALLBACK progress_procedure(HWND bar, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    // The position lives in the window's user-data slot, not in what is drawn, so it survives
    // hiding and the paint handler reads it back; the previous value is the result.
    case ProgressSetPosition: {
        LONG_PTR previous = SetWindowLongPtrA(bar, GWLP_USERDATA, static_cast<LONG_PTR>(wparam));
        // The same position again leaves the bar as it is drawn.
        if (previous != static_cast<LONG_PTR>(wparam)) InvalidateRect(bar, nullptr, FALSE);
        return previous;
    }
    case ProgressGetPosition:
        return GetWindowLongPtrA(bar, GWLP_USERDATA);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(bar, &paint);
        RECT client{};
        GetClientRect(bar, &client);
        // draw_progress clamps, so a stored value outside 0 to 100 shows as an empty or a full
        // bar.
        skin::draw_progress(dc, client, static_cast<int>(GetWindowLongPtrA(bar, GWLP_USERDATA)));
        EndPaint(bar, &paint);
        return 0;
    }
    default:
        return DefWindowProcA(bar, message, wparam, lparam);
    }
}

void register_class(const char* name, WNDPROC procedure, HICON icon) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.hIcon = icon;
    window_class.lpszClassName = name;
    RegisterClassA(&window_class);
}

// Maps a unit kind to a window class and styles. The control id becomes the child's id, which
// GetDlgCtrlID, WM_COMMAND and WM_DRAWITEM report back, so it links the window to its rows in both
// tables.
HWND create_unit(HWND form, const UnitForm& unit) {
    const char* window_class = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (unit.kind) {
    case UnitKind::ButtonEx:
        window_class = "BUTTON";
        style |= BS_OWNERDRAW | WS_TABSTOP;
        break;
    case UnitKind::LabelEx:
        window_class = LabelClass;
        break;
    case UnitKind::ChoiceboxEx:
        window_class = "BUTTON";
        style |= BS_AUTOCHECKBOX | WS_TABSTOP;
        break;
    case UnitKind::ProgressbarEx:
        window_class = ProgressClass;
        break;
    case UnitKind::EditboxEx:
        window_class = "EDIT";
        style |= WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
        break;
    case UnitKind::WindowEx:   // draws through the form's own painting
    case UnitKind::Component:  // nothing to show
        return nullptr;
    }
    HWND window = CreateWindowExA(0, window_class, unit.caption ? unit.caption : "", style,
                                  unit.left, unit.top, unit.width, unit.height, form,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(unit.control_id)),
                                  GetModuleHandleA(nullptr), nullptr);
    // Standard BUTTON and EDIT controls take their font from WM_SETFONT; the label class selects
    // caption_font itself when painting.
    if (window) SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(skin::caption_font()), FALSE);
    return window;
}

}  // namespace

HWND load_window(const WindowForm& form, std::span<const UnitForm> units,
                 std::span<const UnitEvent> events, void (*on_loaded)()) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // The program's icon is its first icon resource.
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    register_class(FormClass, form_procedure, icon);
    register_class(LabelClass, label_procedure, nullptr);
    register_class(ProgressClass, progress_procedure, nullptr);
    // The tables are stored before any window exists so form_procedure can look units up from the
    // first message. The spans only view them, so the caller keeps them alive.
    loaded_units = units;
    loaded_events = events;
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, FormClass, form.title,
                                  WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                                  form.left, form.top, form.width, form.height, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return nullptr;
    // Publishing the handle before the units and on_loaded exist lets work handed over from a
    // worker find the form. take_work must then run on this thread, because it subclasses the
    // window.
    set_form_window(window);
    // Units are written from the worker thread too.
    take_work_for_window_thread(window);
    for (const UnitForm& unit : units) create_unit(window, unit);
    if (on_loaded) on_loaded();
    // on_loaded runs before the first show, so the state it gives the units is what appears first.
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

void run_message_loop() {
    MSG message{};
    // GetMessageA returns 0 for WM_QUIT and -1 on failure, and the greater-than test stops the
    // loop on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace qz::ui
