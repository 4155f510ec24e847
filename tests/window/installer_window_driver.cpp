#include "installer_window_driver.h"

#include "win32_handles.h"

#include <cstdint>
#include <vector>

namespace qztest {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string program_path(const std::string& program) {
    return program.find('\\') == std::string::npos ? built_program(program) : program;
}

// The title band's height and the close box inside it, as the window's skin draws them
// (client coordinates; the window has no frame).
constexpr int TitleBandHeight = 22;
POINT close_box_centre(int width) { return POINT{width - 16, 11}; }

INPUT mouse_input(DWORD flags, POINT screen_point = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // Absolute places run from 0 to 65535 across the primary screen.
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        input.mi.dx = static_cast<LONG>((screen_point.x * 65535LL + width / 2) / (width - 1));
        input.mi.dy = static_cast<LONG>((screen_point.y * 65535LL + height / 2) / (height - 1));
    }
    return input;
}

void send_mouse(DWORD flags, POINT screen_point = {}) {
    INPUT input = mouse_input(flags, screen_point);
    SendInput(1, &input, sizeof(input));
}

// Moves the pointer to a point of the screen; true when it is there.
bool move_pointer(POINT screen_point) {
    send_mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen_point);
    POINT now{};
    return eventually([&] { return GetCursorPos(&now) && now.x == screen_point.x && now.y == screen_point.y; },
                      10000);
}

}  // namespace

InstallerWindow::InstallerWindow(const std::string& program, const std::string& arguments)
    : child_(quoted(program_path(program)) + (arguments.empty() ? "" : " " + arguments)) {
    if (!child_.started()) return;
    HWND window = wait_for_window(child_.id(), "qzToolForm", "qzTool");
    // The window is shown once its loaded event has run.
    if (window && eventually([&] { return IsWindowVisible(window) != FALSE; })) form_ = window;
}

HWND InstallerWindow::unit(int control_id) const { return GetDlgItem(form_, control_id); }

UnitPlace InstallerWindow::form_place() const {
    RECT rect{};
    GetWindowRect(form_, &rect);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

UnitPlace InstallerWindow::place(int control_id) const {
    RECT form_rect{};
    RECT rect{};
    GetWindowRect(form_, &form_rect);
    GetWindowRect(unit(control_id), &rect);
    return {rect.left - form_rect.left, rect.top - form_rect.top, rect.right - rect.left,
            rect.bottom - rect.top};
}

bool InstallerWindow::shown(int control_id) const {
    return (GetWindowLongA(unit(control_id), GWL_STYLE) & WS_VISIBLE) != 0;
}

std::string InstallerWindow::text(int control_id) const {
    HWND window = unit(control_id);
    auto length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    std::vector<char> buffer(static_cast<std::size_t>(length) * 2 + 2);
    auto copied = SendMessageA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data(), static_cast<std::size_t>(copied));
}

long InstallerWindow::ticked(int control_id) const {
    return static_cast<long>(SendMessageA(unit(control_id), BM_GETCHECK, 0, 0));
}

long InstallerWindow::progress(int control_id) const {
    return static_cast<long>(SendMessageA(unit(control_id), WM_USER + 8 /* PBM_GETPOS */, 0, 0));
}

UnitState InstallerWindow::state(int control_id) const {
    char class_name[64] = {};
    GetClassNameA(unit(control_id), class_name, sizeof(class_name));
    std::string kind = class_name;
    long value = 0;
    if (kind == "qzProgressbarEx") value = progress(control_id);
    if (kind == "Button") value = ticked(control_id);
    return {place(control_id), shown(control_id), text(control_id), value};
}

void InstallerWindow::click_button(int control_id) const {
    SendMessageA(unit(control_id), BM_CLICK, 0, 0);
}

void InstallerWindow::click_label(int control_id) const {
    HWND label = unit(control_id);
    SendMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

namespace {

// Puts the window above all others and the pointer on a point of its client area.
bool point_at(HWND form, POINT client_point) {
    SetWindowPos(form, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    POINT screen_point = client_point;
    ClientToScreen(form, &screen_point);
    return move_pointer(screen_point) && WindowFromPoint(screen_point) == form;
}

}  // namespace

bool InstallerWindow::click_close_box() const {
    RECT client{};
    GetClientRect(form_, &client);
    if (!point_at(form_, close_box_centre(client.right))) return false;
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    send_mouse(MOUSEEVENTF_LEFTUP);
    return true;
}

namespace {

GUITHREADINFO thread_state(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(thread, &info);
    return info;
}

}  // namespace

bool InstallerWindow::drag_title_band(int dx, int dy) const {
    RECT client{};
    GetClientRect(form_, &client);
    POINT start{client.right / 2, TitleBandHeight / 2};
    if (!point_at(form_, start)) return false;
    ClientToScreen(form_, &start);
    // A press on the band of an inactive window activates it first, and Wine enters the move
    // loop only once that activation holds; activated beforehand, the press has nothing to wait
    // for.
    DWORD thread = GetWindowThreadProcessId(form_, nullptr);
    SetForegroundWindow(form_);
    if (!eventually([&] { return thread_state(thread).hwndActive == form_; })) return false;
    // The press starts the window's move loop once its thread takes it; the loop holds the
    // mouse for the window and says so in the thread's state until the release. On a busy
    // machine Wine now and then takes a press on the band without entering the loop (seen in two
    // of about twenty full runs): such a press is released and given again, so that the test is
    // about the move, not about that.
    bool moving = false;
    for (int attempt = 0; attempt < 3 && !moving; ++attempt) {
        send_mouse(MOUSEEVENTF_LEFTDOWN);
        moving = eventually([&] { return (thread_state(thread).flags & GUI_INMOVESIZE) != 0; }, 20000);
        if (!moving) send_mouse(MOUSEEVENTF_LEFTUP);
    }
    if (!moving) return false;
    // One move to the end, the release right behind it. Under Wine the window's thread turns
    // the X server's report of each pointer move of ours into a move message of its own, which
    // may come after a later move of ours and take its place: with a single move, every such
    // report names the start or the end.
    POINT end{start.x + dx, start.y + dy};
    INPUT inputs[2]{};
    inputs[0] = mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, end);
    inputs[1] = mouse_input(MOUSEEVENTF_LEFTUP);
    SendInput(2, inputs, sizeof(INPUT));
    POINT now{};
    return GetCursorPos(&now) && now.x == end.x && now.y == end.y;
}

namespace {

bool release_screen(HDC screen) { return ReleaseDC(nullptr, screen) == 1; }
using ScreenContext = qz::UniqueResource<HDC, &release_screen>;
using MemoryContext = qz::UniqueResource<HDC, &DeleteDC>;

}  // namespace

bool InstallerWindow::save_screenshot(const std::string& path) const {
    UnitPlace where = form_place();
    ScreenContext screen(GetDC(nullptr));
    MemoryContext memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = where.width;
    info.bmiHeader.biHeight = where.height;  // bottom-up, as a bitmap file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    qz::GdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bool saved = false;
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, where.width, where.height, screen.get(), where.left, where.top, SRCCOPY);
        GdiFlush();
        std::size_t size = static_cast<std::size_t>(where.width) * where.height * 4;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
        file.bfSize = static_cast<DWORD>(file.bfOffBits + size);
        std::string content(reinterpret_cast<const char*>(&file), sizeof(file));
        content.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
        content.append(static_cast<const char*>(bits), size);
        write_file(path, content);
        saved = file_exists(path);
        SelectObject(memory.get(), previous);  // a bitmap still selected into a context is not deleted
    }
    return saved;
}

long InstallerWindow::close(DWORD timeout_ms) {
    if (form_) PostMessageA(form_, WM_CLOSE, 0, 0);
    return child_.wait(timeout_ms);
}

void PrintTo(const UnitPlace& place, std::ostream* out) {
    *out << "at " << place.left << ", " << place.top << " size " << place.width << " by " << place.height;
}

void PrintTo(const UnitState& state, std::ostream* out) {
    PrintTo(state.place, out);
    *out << (state.shown ? ", shown" : ", hidden") << ", text \"" << state.text << "\", value " << state.value;
}

SchemeHandler::SchemeHandler(const std::string& address) : scheme_(address.substr(0, address.find(':'))) {
    delete_tree(HKEY_CLASSES_ROOT, scheme_);
    const std::string command = quoted_program("qz_test_child.exe") + " record \"%1\"";
    registered_ = write_text(HKEY_CLASSES_ROOT, scheme_, "URL Protocol", "") &&
                  write_text(HKEY_CLASSES_ROOT, scheme_ + "\\shell\\open\\command", "", command);
}

SchemeHandler::~SchemeHandler() { delete_tree(HKEY_CLASSES_ROOT, scheme_); }

CurrentFolder::CurrentFolder(const std::string& folder) {
    char earlier[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, earlier);
    earlier_ = earlier;
    SetCurrentDirectoryA(folder.c_str());
}

CurrentFolder::~CurrentFolder() { SetCurrentDirectoryA(earlier_.c_str()); }

std::string artefact_folder() {
    std::string folder = program_folder();
    folder = folder.substr(0, folder.find_last_of('\\')) + "\\artefacts";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

}  // namespace qztest
