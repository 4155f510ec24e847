// The click on the install button (and on the start label).
#pragma once

namespace qz {

void on_install_clicked();

}  // namespace qz
