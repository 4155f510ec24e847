// Checks of when things happened during one installer run, on one wall clock: what the window
// recorder saw inside the installer (its window's changes and its calls that start programs)
// and the registry's write times of keys. Only orders and lower bounds are checked: a busy
// machine makes every step slower, never faster.
#pragma once

#include "installation_checks.h"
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

// When the text `caption` was first set on the status line.
Moment caption_set(const std::vector<qztest::WindowEvent>& events, const std::string& caption);
// When the installer first started a program (`kind` ProgramStarted) or asked the shell to
// open a file (ShellOpened) whose command line or file holds `part`.
Moment asked_for(const std::vector<qztest::WindowEvent>& events, qztest::WindowEvent::Kind kind,
                 const std::string& part);
// When that call returned.
Moment returned_from(const std::vector<qztest::WindowEvent>& events, qztest::WindowEvent::Kind kind,
                     const std::string& part);
// When the installer first started a program with exactly this command line, and when that
// call returned.
Moment started(const std::vector<qztest::WindowEvent>& events, const std::string& command_line);
Moment start_returned(const std::vector<qztest::WindowEvent>& events, const std::string& command_line);
// When the key was last written.
Moment key_written(HKEY root, const std::string& key);

// The moments happened in this order (each at or after the one before it).
::testing::AssertionResult in_order(const std::vector<Moment>& moments);
// `later` happened at least `ms` milliseconds after `earlier`.
::testing::AssertionResult at_least_apart(const Moment& earlier, const Moment& later, double ms);

// The captions set on the status line are `expected`, in that order and no others.
::testing::AssertionResult captions_were(const std::vector<qztest::WindowEvent>& events,
                                         const std::vector<std::string>& expected);

// The changes right after event `from` are those of the busy state, in order: the progress bar
// shown, the licence view hidden, the install button hidden, the status line shown, and its
// caption "正在解压文件.....".
void expect_busy_state_entered(const std::vector<qztest::WindowEvent>& events, std::size_t from);
// The progress bar took the position of each progress event of the unpacking of the payload's
// 124 entries, in order (0, 0, 1 ... 99, then 100), and no other; and the bar was on screen
// (nothing of it waiting to be painted) each time before it took the next one.
void expect_unpacking_progress(const std::vector<qztest::WindowEvent>& events);
// Each registration step wrote while its caption showed: the plugins (the family's skin key)
// and the autorun value under "正在注册插件.....", the file associations under
// "正在关联文件.....", the ASIO library's registration (its regsvr32 command and what the
// library wrote) under "正在安装ASIO.....", the compatibility layer and then the MX8 presets
// under "正在安装配置文件.....", all before "正在安装驱动....." and the device console tool's
// first command.
void expect_registration_steps_under_their_captions(const std::vector<qztest::WindowEvent>& events);
// The finishing's order and pauses, from "正在识别型号....." on: the mixer started
// (`mixer_command`) at least 500 ms after it; for 7.1 the layout caption once the mixer's start
// has returned and the settings file's start (`settings_command`) at least 600 ms after the
// caption; for 5.1 the settings file's start at least 600 ms after the mixer's start returned
// and the caption once that start has returned; the web page at least 600 ms after the
// settings file's start (7.1) or the caption (5.1). The mixer and the settings file are
// started as programs, the web page handed to the shell, each in a normal window; the shell
// opens nothing else.
void expect_finishing_steps(const std::vector<qztest::WindowEvent>& events, const std::string& layout_caption,
                            const std::string& mixer_command, const std::string& settings_command);

}  // namespace e2e
