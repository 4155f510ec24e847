#include "window_states.h"
#include "qztool_window.h"
#include "system_operations.h"

namespace qz {

void enter_busy_state() {
    进度条EX1.set_shown(1);
    编辑框EX1.set_shown(0);
    按钮EX1.set_shown(0);
    标签EX2.set_shown(1);
}

void return_to_idle_state() {
    进度条EX1.set_shown(0);
    标签EX2.set_shown(0);
    按钮EX1.set_shown(1);
}

void report_failure(const Text& message) {
    show_message_box(message, MessageErrorIcon, Text(MessageTitle));
    return_to_idle_state();
}

void set_status_caption(const Text& caption) { 标签EX2.set_caption(caption); }

void set_progress_position(int percentage) { 进度条EX1.set_position(percentage); }

}  // namespace qz
