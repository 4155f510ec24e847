// The window's states from the install click on, for the install sequence (window's thread)
// and the driver step and finishing (worker thread). Each call may be made on either thread:
// from the worker it is handed to the window's thread and done before the call returns; once
// the window is gone it does nothing.
#pragma once

#include "gbk_text.h"

namespace qz {

// Busy: progress bar shown, licence view hidden, install button hidden, status line shown,
// in this order. The caption is the caller's to set. While busy, install clicks start nothing.
void enter_busy_state();
// From enter_busy_state until return_to_idle_state. Asked on the window's thread.
bool window_busy();

// The title of every message box of the installation.
constexpr const char* MessageTitle = "qZ Audio Driver";
// Idle again after a failed installation: progress bar hidden, status line hidden, install
// button shown, and clicks taken again. The licence view is left as it is; caption and
// position are kept.
void return_to_idle_state();
// A failed installation: the error message box (title "qZ Audio Driver", no owner), then the
// installation's own files go (remove_installation_files) and the window is idle again. What
// was installed and registered so far stays.
void report_failure(const Text& message);
// The status line's caption.
void set_status_caption(const Text& caption);
// The progress bar's position, a percentage.
void set_progress_position(int percentage);

}  // namespace qz
