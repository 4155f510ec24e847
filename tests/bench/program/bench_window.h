// What the bench knows of its minimal window program (qz_bench_window.exe).
#pragma once

namespace qzbench {

constexpr const char* MinimalWindowTitle = "qz bench window";

}  // namespace qzbench
