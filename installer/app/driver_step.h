// The driver step that ends the worker: installs the driver, reports the outcome, and after
// success finishes the installation.
#pragma once

namespace qz {

// Returns after a failure (the window is idle again); after success it does not return.
void install_driver_step();
// Starts the mixer, opens the settings file that fits the card and the family's web page,
// and ends the program with exit code 0.
[[noreturn]] void finish_install();

}  // namespace qz
