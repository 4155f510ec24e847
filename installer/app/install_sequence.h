// The install sequence: the click that unpacks the payload on the window's thread, and the
// worker thread that installs the run-time, registers everything and installs the driver.
#pragma once

#include "unzip_to_folder.h"

#include <windows.h>

#include <span>

namespace qz {

// The window's archive component: its progress event moves the progress bar.
extern const ZipArchiveComponent ZIP压缩1;

// The click on the install button (and on the start label). While an installation runs, from
// this click to the worker's end, further clicks start nothing.
void on_install_clicked();

// Starts a thread with the default stack size running `routine` (with `parameter`). Without
// a handle variable the thread's handle is closed at once. True when the thread was created.
bool StartThread(LPTHREAD_START_ROUTINE routine, void* parameter = nullptr,
                 HANDLE* handle = nullptr);

// The end of an installation, whatever its outcome: the tool's and the package's files are let
// go and the private folder goes with everything in it (what still runs from it, at the next
// restart). The next installation gets a new one.
void remove_installation_files();

DWORD WINAPI worker_thread_entry(void* parameter);
void run_worker_steps();

// One registration step of the worker, in the order they run. A step walks its whole table
// even when a write is refused, and then says whether every write was stored.
struct RegistrationStep {
    const char* caption;          // the status line's caption set before it; null: unchanged
    bool (*run)();                // builds its arguments from InstallDirectory
    const char* failure_message;  // shown when it reports a refused write; null: not judged
};
std::span<const RegistrationStep> registration_steps();

// Walks the registration steps with their captions. When a judged step reports a refused
// write, the rest are not run, the failure is reported and the window is idle again; the
// result is then false.
bool run_registration_steps();

}  // namespace qz
