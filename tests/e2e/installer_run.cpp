#include "installer_run.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace e2e {

namespace {

// The message box's icon control: 20 on Windows, stc1 (1088) in Wine's template.
HICON message_box_icon(HWND box) {
    for (int id : {20, 1088}) {
        HWND icon = GetDlgItem(box, id);
        if (icon) return reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
    }
    return nullptr;
}

}  // namespace

InstallerCopy::InstallerCopy() : program_(folder_.file("qZ-Audio-driver.exe")) {
    CopyFileA(built_program("qZ-Audio-driver.exe").c_str(), program_.c_str(), FALSE);
}

std::vector<std::string> started_command_lines(const std::vector<WindowEvent>& events) {
    std::vector<std::string> lines;
    for (const WindowEvent& event : events) {
        if (event.kind == WindowEvent::ProgramStarted) lines.push_back(event.text);
    }
    return lines;
}

StandInHold::StandInHold() {
    const std::string name = "qz-e2e-hold-" + std::to_string(GetCurrentProcessId());
    released_.reset(CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
    SetEnvironmentVariableA("QZ_HOLD_EVENT", name.c_str());
}

StandInHold::~StandInHold() {
    release();
    SetEnvironmentVariableA("QZ_HOLD_EVENT", nullptr);
}

void StandInHold::release() { SetEvent(released_.get()); }

void post_click(const InstallerWindow& window, int control_id) {
    PostMessageA(window.unit(control_id), BM_CLICK, 0, 0);
}

bool save_window_picture(const InstallerWindow& window, const std::string& path) {
    const UnitPlace home = window.form_place();
    const int left = GetSystemMetrics(SM_CXSCREEN) - home.width - 8;
    const int top = GetSystemMetrics(SM_CYSCREEN) - home.height - 8;
    SetWindowPos(window.form(), HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(window.form(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Wait until the window's thread has painted (it answers a message only after that).
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window.form(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    // Wine hands a painted window's pixels to the X server later, from the window's own thread,
    // and nothing says when; the picture is an artefact for people, compared with nothing, so a
    // fixed pause is enough here.
    Sleep(1000);
    bool saved = window.save_screenshot(path);
    SetWindowPos(window.form(), nullptr, home.left, home.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return saved;
}

HWND wait_for_message_box(const InstallerWindow& window, DWORD timeout_ms) {
    return wait_for_window(window.process_id(), "#32770", "qZ Audio Driver", timeout_ms);
}

MessageBoxSeen answer_message_box(const InstallerWindow& window, DWORD timeout_ms,
                                  const std::string& screenshot) {
    MessageBoxSeen seen;
    HWND box = wait_for_message_box(window, timeout_ms);
    if (!box) return seen;
    seen.shown = true;
    seen.text = message_box_text(box);
    seen.error_icon = message_box_icon(box) != nullptr;
    seen.owned = GetWindow(box, GW_OWNER) != nullptr;
    // The box's thread disables its windows before the box is made.
    seen.form_enabled = IsWindowEnabled(window.form()) != FALSE;
    if (!screenshot.empty()) save_window_picture(window, screenshot);
    press_message_box_ok(box);
    eventually([&] { return !IsWindow(box); }, 30000);
    return seen;
}

int end_leftover_children(DWORD pid, DWORD grace_ms) {
    std::vector<DWORD> children;
    eventually([&] { return (children = running_descendants(pid)).empty(); }, grace_ms);
    int ended = 0;
    for (DWORD id : children) {
        qz::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
        if (process && TerminateProcess(process.get(), 1)) ++ended;
    }
    return ended;
}

}  // namespace e2e
