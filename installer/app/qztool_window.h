// The installer's window qzTool and its units, by the names its form gives them.
#pragma once

#include "units.h"

#include <windows.h>

namespace qz {

extern const ui::EditboxEx 编辑框EX1;      // licence view
extern const ui::ChoiceboxEx 选择框EX1;    // agreement box
extern const ui::LabelEx 标签EX3;          // licence link
extern const ui::LabelEx 标签EX2;          // status line
extern const ui::ButtonEx 按钮EX1;         // install button
extern const ui::LabelEx 标签EX1;          // start label
extern const ui::ButtonEx 按钮EX3;         // contact button
extern const ui::ButtonEx 按钮EX2;         // shop button
extern const ui::ProgressbarEx 进度条EX1;  // progress bar

// Loads qzTool with its units on the calling thread; on_window_loaded runs once they exist.
// Returns the window, or nullptr when it could not be created.
HWND load_qztool_window();

}  // namespace qz
