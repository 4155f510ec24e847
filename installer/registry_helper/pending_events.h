// Lets the calling thread's windows answer: handles the window messages waiting for it.
#pragma once

namespace qz {

void process_pending_events();

}  // namespace qz
