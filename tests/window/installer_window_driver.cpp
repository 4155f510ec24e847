#include "installer_window_driver.h"

#include <cstdint>
#include <vector>

namespace qztest {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string program_path(const std::string& program) {
    return program.find('\\') == std::string::npos ? built_program(program) : program;
}

}  // namespace

InstallerWindow::InstallerWindow(const std::string& program, const std::string& arguments)
    : child_(quoted(program_path(program)) + (arguments.empty() ? "" : " " + arguments)) {
    if (!child_.started()) return;
    HWND window = wait_for_window(child_.id(), "qzToolForm", "qzTool", 120000);
    // The window is shown once its loaded event has run.
    if (window && eventually([&] { return IsWindowVisible(window) != FALSE; }, 60000)) form_ = window;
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

bool InstallerWindow::save_screenshot(const std::string& path) const {
    UnitPlace where = form_place();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = where.width;
    info.bmiHeader.biHeight = where.height;  // bottom-up, as a bitmap file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, where.width, where.height, screen, where.left, where.top, SRCCOPY);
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
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

long InstallerWindow::close(DWORD timeout_ms) {
    if (form_) PostMessageA(form_, WM_CLOSE, 0, 0);
    return child_.wait(timeout_ms);
}

std::string artefact_folder() {
    std::string folder = program_folder();
    folder = folder.substr(0, folder.find_last_of('\\')) + "\\artefacts";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

}  // namespace qztest
