/*
 * Defines the installer window qzTool: constant handles for its units by control id, the form's
 * size and unit layout, and the table that binds clicks on units to handlers. load_qztool_window
 * hands all of these to the UI library together with on_window_loaded.
 */
#include "qztool_window.h"
#include "unit_ids.h"
#include "window_events.h"
#include "install_sequence.h"

#include "form.h"

namespace qz {

using ui::ButtonFace;
using ui::UnitKind;

// Each handle is built from its unit's control id alone and is constant-initialised, so it exists
// before the window does and other files can name it from startup.
constinit const ui::EditboxEx 编辑框EX1{unit_ids::LicenceView};
constinit const ui::ChoiceboxEx 选择框EX1{unit_ids::AgreementBox};
constinit const ui::LabelEx 标签EX3{unit_ids::LicenceLink};
constinit const ui::LabelEx 标签EX2{unit_ids::StatusLine};
constinit const ui::ButtonEx 按钮EX1{unit_ids::InstallButton};
constinit const ui::LabelEx 标签EX1{unit_ids::StartLabel};
constinit const ui::ButtonEx 按钮EX3{unit_ids::ContactButton};
constinit const ui::ButtonEx 按钮EX2{unit_ids::ShopButton};
constinit const ui::ProgressbarEx 进度条EX1{unit_ids::ProgressBar};

namespace {

constexpr ui::WindowForm QzToolForm{"qzTool", 50, 50, 709, 419};

// The units as the form gives them: name, kind, control id, left, top, width, height,
// caption, face. The start label and the two small buttons lie below the window's area.
constexpr ui::UnitForm QzToolUnits[] = {
    {"编辑框EX1", UnitKind::EditboxEx, unit_ids::LicenceView, 8, 24, 696, 288, nullptr},
    {"选择框EX1", UnitKind::ChoiceboxEx, unit_ids::AgreementBox, 16, 392, 120, 16, "我已经阅读并同意"},
    {"标签EX3", UnitKind::LabelEx, unit_ids::LicenceLink, 136, 392, 96, 16, "用户许可协议"},
    {"标签EX2", UnitKind::LabelEx, unit_ids::StatusLine, 8, 342, 704, 16, nullptr},
    {"按钮EX1", UnitKind::ButtonEx, unit_ids::InstallButton, 232, 336, 259, 51, nullptr, ButtonFace::DefaultSkin},
    {"标签EX1", UnitKind::LabelEx, unit_ids::StartLabel, 594, 434, 96, 24, "开始安装》》"},
    {"按钮EX3", UnitKind::ButtonEx, unit_ids::ContactButton, 660, 654, 32, 32, nullptr, ButtonFace::Contact},
    {"按钮EX2", UnitKind::ButtonEx, unit_ids::ShopButton, 616, 654, 32, 32, nullptr, ButtonFace::Shop},
    {"ZIP压缩1", UnitKind::Component, 0, 672, 176, 26, 26, nullptr},
    {"进度条EX1", UnitKind::ProgressbarEx, unit_ids::ProgressBar, 8, 359, 704, 9, nullptr},
    {"窗口EX1", UnitKind::WindowEx, 0, 8, 8, 48, 48, nullptr},
};

// Only units with a click handler appear here; the install button and the start label both lead to
// on_install_clicked, the label through on_start_label_clicked.
constexpr ui::UnitEvent QzToolEvents[] = {
    {unit_ids::AgreementBox, on_agree_clicked},
    {unit_ids::LicenceLink, on_licence_link_clicked},
    {unit_ids::InstallButton, on_install_clicked},
    {unit_ids::StartLabel, on_start_label_clicked},
    {unit_ids::ContactButton, on_contact_button_clicked},
    {unit_ids::ShopButton, on_shop_button_clicked},
};

}  // namespace

HWND load_qztool_window() {
    // on_window_loaded is passed so the units are prepared (licence text loaded, box ticked,
    // install button centred) as soon as they exist.
    return ui::load_window(QzToolForm, QzToolUnits, QzToolEvents, on_window_loaded);
}

}  // namespace qz
