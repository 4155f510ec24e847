#include "window_states.h"
#include "form_thread.h"
#include "install_sequence.h"
#include "qztool_window.h"
#include "system_operations.h"

namespace qz {

namespace {

// From a ticked install click until the window is idle again; after success until the
// program ends. Read and written on the window's thread only.
bool busy = false;

}  // namespace

bool window_busy() { return busy; }

void enter_busy_state() {
    ui::on_form_thread([] { busy = true; });
    进度条EX1.set_shown(1);
    编辑框EX1.set_shown(0);
    按钮EX1.set_shown(0);
    标签EX2.set_shown(1);
}

void return_to_idle_state() {
    // One step on the window's thread: a click taken between the button's return and the end
    // of the busy state would be dropped.
    ui::on_form_thread([] {
        busy = false;
        进度条EX1.set_shown(0);
        标签EX2.set_shown(0);
        按钮EX1.set_shown(1);
    });
}

void report_failure(const Text& message) {
    show_message_box(message, MessageErrorIcon, Text(MessageTitle));
    // Before the window takes clicks again: the next installation starts afresh.
    remove_installation_files();
    return_to_idle_state();
}

void set_status_caption(const Text& caption) { 标签EX2.set_caption(caption); }

void set_progress_position(int percentage) { 进度条EX1.set_position(percentage); }

}  // namespace qz
