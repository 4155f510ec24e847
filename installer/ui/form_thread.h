// The one form window of the program, and its units' work done on the form's thread.
//
// Units may be written and read from any thread. Work asked for on another thread is handed
// to the form's thread (window_thread.h) and is done before the call returns; once the form
// is gone, such work is dropped and reads give their empty value.
#pragma once

#include "window_thread.h"

#include <windows.h>

namespace qz::ui {

HWND form_window();
void set_form_window(HWND window);

// Runs `work` on the form's thread: at once when called there, else through the form's
// message queue, waiting until it has run.
template <class Work>
void on_form_thread(Work&& work) {
    run_on_window_thread(form_window(), static_cast<Work&&>(work));
}

}  // namespace qz::ui
