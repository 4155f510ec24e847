// Checks of when things happened during one installer run, on one wall clock: the changes of
// the window that the window recorder saw inside the installer's window thread, the creation
// times of the stand-ins the installer started, and the registry's write times of keys.
// Only orders and lower bounds are checked: a busy machine makes every step slower, never
// faster.
#pragma once

#include "installation_checks.h"
#include "installer_run.h"
#include "window_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// A named moment of a run; time 0: it never happened.
struct Moment {
    std::string what;
    std::int64_t time;
};

// When the text `caption` was first set on the status line (0: never).
Moment caption_set(const std::vector<qztest::WindowEvent>& events, const std::string& caption);
// When the key was last written (0: it does not exist).
Moment key_written(HKEY root, const std::string& key);
// When the first start of `stand_in` whose command line holds `part` was created (0: none).
Moment started(const std::vector<StandInStart>& starts, const std::string& stand_in, const std::string& part);

// The moments happened in this order (each at or after the one before it).
::testing::AssertionResult in_order(const std::vector<Moment>& moments);
// `later` happened at least `ms` milliseconds after `earlier`.
::testing::AssertionResult at_least_apart(const Moment& earlier, const Moment& later, double ms);

// The changes right after event `from` are those of the busy state, in order: the progress bar
// shown, the licence view hidden, the install button hidden, the status line shown, and its
// caption "正在解压文件.....".
void expect_busy_state_entered(const std::vector<qztest::WindowEvent>& events, std::size_t from);
// The progress bar took the position of each progress event of the unpacking of the payload's
// 124 entries, in order (0, 0, 1 ... 99, then 100), and no other.
void expect_unpacking_progress(const std::vector<qztest::WindowEvent>& events);
// Each registration step wrote while its caption showed: the plugins (the family's skin key)
// and the autorun value under "正在注册插件.....", the file associations under
// "正在关联文件.....", the ASIO library's registration under "正在安装ASIO.....", the
// compatibility layer and then the MX8 presets under "正在安装配置文件.....", all before
// "正在安装驱动.....". With the recording command processor, its regsvr32 and device console
// commands are placed too.
void expect_registration_steps_under_their_captions(const std::vector<qztest::WindowEvent>& events,
                                                    const std::vector<StandInStart>& starts, bool recording);
// The finishing's pauses and order, from "正在识别型号....." on: the mixer at least 500 ms
// after it; for 7.1 the layout caption at least 500 ms after it, the settings file's command
// at least 600 ms after the layout caption; for 5.1 the settings file's command at least
// 1100 ms after it and started before the layout caption; the web page at least 600 ms after
// the settings file's command (or the 5.1 caption) and 1200 ms after the 7.1 caption. The
// settings file's command (when recorded: `settings_command` not empty) runs hidden.
void expect_finishing_pauses(const std::vector<qztest::WindowEvent>& events, const Places& places,
                             const std::vector<StandInStart>& starts, const std::string& layout_caption,
                             const std::string& settings_command);

}  // namespace e2e
