#include "install_click.h"
#include "qztool_window.h"

namespace qz {

void on_install_clicked() {
    // Without agreement the licence is shown and nothing else happens.
    if (选择框EX1.ticked() == 0) {
        编辑框EX1.set_shown(1);
        return;
    }
    // With agreement the install sequence runs; it is joined to the window in its own step.
}

}  // namespace qz
