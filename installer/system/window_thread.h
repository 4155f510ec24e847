// Work handed to the thread that owns a window. Window functions belong to the window's
// thread; another thread (the installer's worker) hands its work over with a synchronous
// window message and waits until it has run. The one mechanism for that in the programs: the
// window kit's units and the end of the program both use it.
#pragma once

#include <windows.h>

#include <type_traits>

namespace qz {

// Makes `window` take handed-over work from now on. Call it on the window's thread; calling
// it again for the same window changes nothing.
void take_work_for_window_thread(HWND window);

// Runs `work(context)` on the thread of `window`: at once when called there, else through
// the window's message queue, returning once it has run. When the window is gone, or goes
// before it takes the work, nothing runs.
void run_on_window_thread(HWND window, void (*work)(void*), void* context);

template <class Work>
void run_on_window_thread(HWND window, Work&& work) {
    using Callable = std::remove_reference_t<Work>;
    run_on_window_thread(
        window, [](void* context) { (*static_cast<Callable*>(context))(); }, static_cast<void*>(&work));
}

}  // namespace qz
