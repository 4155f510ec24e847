// Microsoft's 2008 run-time redistributable for x86: installed on the worker thread when
// Windows Installer knows neither of its two product registrations.
#pragma once

namespace qz {

// When neither HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Installer\Products\6471EC68FFE9C9C3785518AE9830CA43\
// ProductName nor ...\6E815EB96CCE9A53884E7857C57002F0\ProductName exists: writes the embedded
// redistributable into the program's private folder (private_folder.h) as
// "vcredist_x86.exe" and starts it with /q in a normal window, waiting only until it is idle
// (at most 1000 ms); its outcome is not looked at. A file there that is not the program's own
// (the write failed) is never run.
void ensure_vc2008_runtime();

}  // namespace qz
