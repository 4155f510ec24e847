// Control ids of the units of the window qzTool that have a window of their own. Test drivers
// find the units by these ids.
#pragma once

namespace qz::unit_ids {

constexpr int LicenceView = 1001;    // 编辑框EX1
constexpr int AgreementBox = 1002;   // 选择框EX1
constexpr int LicenceLink = 1003;    // 标签EX3
constexpr int StatusLine = 1004;     // 标签EX2
constexpr int InstallButton = 1005;  // 按钮EX1
constexpr int StartLabel = 1006;     // 标签EX1
constexpr int ContactButton = 1007;  // 按钮EX3
constexpr int ShopButton = 1008;     // 按钮EX2
constexpr int ProgressBar = 1009;    // 进度条EX1

}  // namespace qz::unit_ids
