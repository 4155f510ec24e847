// The one form window of the program and the hand-over of unit work to its thread.
//
// Units may be written and read from any thread. Work asked for on another thread is handed
// to the form's thread with a synchronous window message and is done before the call returns;
// once the form is gone, such work is dropped and reads give their empty value.
#pragma once

#include <windows.h>

#include <type_traits>

namespace qz::ui {

HWND form_window();
void set_form_window(HWND window);

// The message the form's window procedure answers by running handed-over work.
UINT run_work_message();

namespace detail {
void run_on_form_thread(void (*work)(void*), void* context);
}

// Runs `work` on the form's thread: at once when called there, else through the form's
// message queue, waiting until it has run.
template <class Work>
void on_form_thread(Work&& work) {
    using Callable = std::remove_reference_t<Work>;
    detail::run_on_form_thread([](void* context) { (*static_cast<Callable*>(context))(); },
                               static_cast<void*>(&work));
}

}  // namespace qz::ui
