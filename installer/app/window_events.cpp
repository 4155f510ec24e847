#include "window_events.h"
#include "install_sequence.h"
#include "installer_globals.h"
#include "licence_text.h"
#include "link_settings.h"
#include "qztool_window.h"
#include "system_operations.h"
#include "user_folder.h"

#include <cstdint>

namespace qz {

namespace {
constexpr std::uint8_t MarkerBytes[] = {0x09, 0x00, 0x07, 0x08};
}

int centred_left(int window_width, int button_width) {
    return static_cast<int>(window_width / 2.0 - button_width / 2.0);
}

void on_window_loaded() {
    进度条EX1.set_shown(0);
    // Known before the marker goes into the temporary folder, which must not lie in it.
    InstallDirectory = machine_install_directory();
    // The temporary folder is wherever the user's settings say: written only when it is a
    // folder that the user could have written the marker into.
    open_user_folder(special_folder_path(SpecialFolder::Temp), InstallDirectory)
        .write_file("wqpn.exe", {ByteBlock(MarkerBytes)});
    按钮EX1.set_left(centred_left(ui::form_width(), 按钮EX1.width()));
    编辑框EX1.set_content(licence_text());
    编辑框EX1.set_shown(0);
    选择框EX1.set_ticked(1);
    标签EX2.set_shown(0);
}

void on_licence_link_clicked() {
    int shown = 编辑框EX1.shown();
    if (shown == 0) {
        编辑框EX1.set_shown(1);
    } else if (shown == 1) {
        编辑框EX1.set_shown(0);
    }
}

void on_agree_clicked() {
    if (选择框EX1.ticked() == 1) 编辑框EX1.set_shown(0);
}

void on_start_label_clicked() { on_install_clicked(); }

void on_contact_button_clicked() {
    shell_execute(ShellOperationOpen, links::ContactLink, std::nullopt, std::nullopt, ShowMode::Hidden);
}

void on_shop_button_clicked() { shell_execute(std::nullopt, links::ShopAddress); }

void on_zip_progress(int percentage) { 进度条EX1.set_position(percentage); }

}  // namespace qz
