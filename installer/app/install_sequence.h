// The install sequence: the click that unpacks the payload on the window's thread, and the
// worker thread that installs the run-time, registers everything and installs the driver.
#pragma once

#include "unzip_to_folder.h"

#include <windows.h>

namespace qz {

// The window's archive component: its progress event moves the progress bar.
extern const ZipArchiveComponent ZIP压缩1;

// The click on the install button (and on the start label).
void on_install_clicked();

// Starts a thread with the default stack size running `routine` (with `parameter`). Without
// a handle variable the thread's handle is closed at once. True when the thread was created.
bool StartThread(LPTHREAD_START_ROUTINE routine, void* parameter = nullptr,
                 HANDLE* handle = nullptr);

DWORD WINAPI worker_thread_entry(void* parameter);
void run_worker_steps();
void run_registration_steps();

}  // namespace qz
