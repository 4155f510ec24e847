/*
 * Builds timelines of one installer run from the window recorder's events and from the registry's
 * write times, and checks them with gtest assertions. Each Moment pairs a description with a time,
 * where 0 means it never happened. The lookup helpers take the first matching event or a key's
 * last write time. in_order and at_least_apart compare Moments within ClockSlackMs and, on
 * failure, list them all against the earliest. The expect_ checks combine these for the busy
 * state, the unpacking progress, the registration steps and the finishing steps.
 */
#include "run_timeline.h"

#include "link_settings.h"
#include "mx8_checks.h"
#include "unit_ids.h"
#include "win32_handles.h"

#include <cstdio>

using namespace qztest;
namespace ids = qz::unit_ids;

namespace e2e {

namespace {

// The installer's times come from the precise wall clock (100 ns); Wine's server takes the
// registry's write times from the same wall clock, to the microsecond, when it wakes for a
// request.
constexpr double ClockSlackMs = 1.0;

// The payload archive's entries: one progress event each, and a last one with 100.
constexpr int PayloadEntries = 124;

std::string listing(const std::vector<Moment>& moments) {
    std::int64_t first = 0;
    for (const Moment& moment : moments) {
        // A time of 0 means the moment never happened, so it is skipped; first stays 0 until the
        // first real time is seen.
        if (moment.time && (!first || moment.time < first)) first = moment.time;
    }
    std::string text = "\n";
    for (const Moment& moment : moments) {
        // The default text stays when the moment's time is 0; otherwise the snprintf overwrites
        // it.
        char when[32] = "     never";
        if (moment.time) std::snprintf(when, sizeof(when), "%10.1f ms", milliseconds_between(first, moment.time));
        text += std::string("  ") + when + "  " + moment.what + "\n";
    }
    return text;
}

// Brackets each caption so that empty or repeated ones stay visible, e.g. {"a", "b"} gives "[a]
// [b] ".
std::string captions_listing(const std::vector<std::string>& captions) {
    std::string text;
    for (const std::string& caption : captions) text += "[" + caption + "] ";
    return text;
}

}  // namespace

// Looks for a TextSet on the status line with exactly this caption; an index not below
// events.size() counts as not found and yields time 0.
Moment caption_set(const std::vector<WindowEvent>& events, const std::string& caption) {
    std::size_t at = find_event(events, WindowEvent::TextSet, ids::StatusLine, &caption);
    return {"caption " + caption, at < events.size() ? events[at].time : 0};
}

// Uses the matching event's full text in the description when found, and only the searched-for
// part when not.
Moment asked_for(const std::vector<WindowEvent>& events, WindowEvent::Kind kind, const std::string& part) {
    std::size_t at = find_start(events, kind, part);
    const char* asked = kind == WindowEvent::ShellOpened ? "shell asked to open " : "program started: ";
    return {asked + (at < events.size() ? events[at].text : part), at < events.size() ? events[at].time : 0};
}

// Finds the same event as asked_for, since both call find_start with the same arguments, but takes
// its returned time instead of its start time.
Moment returned_from(const std::vector<WindowEvent>& events, WindowEvent::Kind kind, const std::string& part) {
    std::size_t at = find_start(events, kind, part);
    Moment moment = asked_for(events, kind, part);
    moment.what += ", returned";
    moment.time = at < events.size() ? events[at].returned : 0;
    return moment;
}

// Needs an exact match of the whole command line, and uses the first such start when there are
// several.
Moment started(const std::vector<WindowEvent>& events, const std::string& command_line) {
    for (const WindowEvent& event : events) {
        if (event.kind == WindowEvent::ProgramStarted && event.text == command_line) {
            return {"program started: " + command_line, event.time};
        }
    }
    return {"program started: " + command_line, 0};
}

// Same match as started, but gives the time the start call returned.
Moment start_returned(const std::vector<WindowEvent>& events, const std::string& command_line) {
    for (const WindowEvent& event : events) {
        if (event.kind == WindowEvent::ProgramStarted && event.text == command_line) {
            return {"program started: " + command_line + ", returned", event.returned};
        }
    }
    return {"program started: " + command_line + ", returned", 0};
}

// A key that cannot be opened or queried yields time 0, so a missing key reads as never written.
Moment key_written(HKEY root, const std::string& key) {
    qz::RegKey open;
    FILETIME written{};
    std::int64_t time = 0;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, open.put()) == ERROR_SUCCESS &&
        RegQueryInfoKeyA(open.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, &written) == ERROR_SUCCESS) {
        // Joins the FILETIME's two 32-bit halves into one count of 100 ns ticks.
        time = (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    }
    return {key + " written", time};
}

::testing::AssertionResult in_order(const std::vector<Moment>& moments) {
    // Reports the first failure only: a moment that never happened, or one that came before its
    // predecessor. An empty list passes.
    for (std::size_t i = 0; i < moments.size(); ++i) {
        if (!moments[i].time) {
            return ::testing::AssertionFailure() << "never happened: " << moments[i].what << listing(moments);
        }
        // Tolerates ClockSlackMs of skew: a moment 0.5 ms earlier than its predecessor passes,
        // while one 2 ms earlier fails.
        if (i > 0 && milliseconds_between(moments[i - 1].time, moments[i].time) < -ClockSlackMs) {
            return ::testing::AssertionFailure() << moments[i].what << " came before " << moments[i - 1].what
                                                 << listing(moments);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult at_least_apart(const Moment& earlier, const Moment& later, double ms) {
    // Both moments must have happened before any gap is measured.
    if (!earlier.time || !later.time) {
        return ::testing::AssertionFailure() << "never happened:" << listing({earlier, later});
    }
    double apart = milliseconds_between(earlier.time, later.time);
    // With ms = 600, a gap of 599.5 ms passes because the floor is 599, while 598 ms fails.
    if (apart < ms - ClockSlackMs) {
        return ::testing::AssertionFailure() << later.what << " came " << apart << " ms after " << earlier.what
                                             << ", not at least " << ms << " ms" << listing({earlier, later});
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult captions_were(const std::vector<WindowEvent>& events,
                                         const std::vector<std::string>& expected) {
    // Collects every caption set on the status line, in order and with repeats, and compares the
    // whole list with the expected one.
    std::vector<std::string> seen;
    for (const WindowEvent& event : events) {
        if (event.kind == WindowEvent::TextSet && event.control_id == ids::StatusLine) seen.push_back(event.text);
    }
    if (seen == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "captions set:\n  " << captions_listing(seen) << "\nexpected:\n  "
                                         << captions_listing(expected) << "\n" << describe(events);
}

// Only the events from index from onwards count. The first five non-paint changes there must match
// busy in order, and ASSERT_GE ends the check early when fewer are recorded.
void expect_busy_state_entered(const std::vector<WindowEvent>& events, std::size_t from) {
    struct Change {
        WindowEvent::Kind kind;
        int control_id;
        const char* text;
    };
    const Change busy[] = {
        {WindowEvent::Shown, ids::ProgressBar, ""},   {WindowEvent::Hidden, ids::LicenceView, ""},
        {WindowEvent::Hidden, ids::InstallButton, ""}, {WindowEvent::Shown, ids::StatusLine, ""},
        {WindowEvent::TextSet, ids::StatusLine, "正在解压文件....."},
    };
    // Each change repaints the window at once: the paints come between the changes.
    std::vector<WindowEvent> changes;
    // Paint events are dropped because each change triggers paints that fall between the changes.
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i].kind != WindowEvent::Painted) changes.push_back(events[i]);
    }
    ASSERT_GE(changes.size(), std::size(busy)) << describe(events);
    for (std::size_t i = 0; i < std::size(busy); ++i) {
        const WindowEvent& seen = changes[i];
        EXPECT_TRUE(seen.kind == busy[i].kind && seen.control_id == busy[i].control_id && seen.text == busy[i].text)
            << "change " << i << " of the busy state\n" << describe(events);
    }
}

// The expected positions are i/124*100, truncated. For example, i=1 gives 0, i=2 gives 1 and i=123
// gives 99, followed by a final 100, for 125 positions in all.
void expect_unpacking_progress(const std::vector<WindowEvent>& events) {
    std::vector<int> expected;
    for (int i = 0; i < PayloadEntries; ++i) {
        expected.push_back(static_cast<int>(static_cast<double>(i) / PayloadEntries * 100));
    }
    expected.push_back(100);
    std::vector<int> positions;
    std::vector<std::size_t> unpainted;  // positions set while the bar's earlier one was not on screen
    std::vector<int> paints;             // the bar's paints after each position was set, before the next
    for (const WindowEvent& event : events) {
        if (event.kind == WindowEvent::PositionSet && event.control_id == ids::ProgressBar) {
            // Records the index of each position set while the bar had not yet painted its
            // previous one.
            if (!event.bar_painted) unpainted.push_back(positions.size());
            positions.push_back(event.position);
            paints.push_back(0);
        } else if (event.kind == WindowEvent::Painted && event.control_id == ids::ProgressBar && !paints.empty()) {
            ++paints.back();
        }
    }
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(unpainted, std::vector<std::size_t>{})
        << "the window's thread unpacks without a message loop: each position must be painted "
           "before the next entry is unpacked";
    // Painted when the position changes, and only then: a position set again, as most entries
    // of the archive do, costs no painting. (The bar starts at 0, its position when shown.)
    std::vector<std::size_t> painted_wrongly;
    for (std::size_t i = 0; i < positions.size() && i < paints.size(); ++i) {
        // Compares each position with the previous one, or with 0 for the first. With positions 0,
        // 0, 1, entries 0 and 1 must have no paints and entry 2 must have at least one.
        const bool changed = positions[i] != (i == 0 ? 0 : positions[i - 1]);
        if ((paints[i] > 0) != changed) painted_wrongly.push_back(i);
    }
    EXPECT_EQ(painted_wrongly, std::vector<std::size_t>{}) << describe(events);
}

// Each caption must precede the registry writes and program starts of its step. key_written reads
// each key's last write time, so a later rewrite of a key would move its moment.
void expect_registration_steps_under_their_captions(const std::vector<WindowEvent>& events) {
    EXPECT_TRUE(in_order({
        caption_set(events, "正在注册插件....."),
        key_written(HKEY_CURRENT_USER, "Software\\qZ\\Skins"),
        key_written(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
        caption_set(events, "正在关联文件....."),
        key_written(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.qz"),
        key_written(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\qZSettings\\shell\\Restore\\command"),
        caption_set(events, "正在安装ASIO....."),
        asked_for(events, WindowEvent::ProgramStarted, "regsvr32"),
        key_written(HKEY_CURRENT_USER, "Software\\qZTest\\asio"),
        caption_set(events, "正在安装配置文件....."),
        key_written(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"),
        key_written(HKEY_CURRENT_USER, mx8_checks::Key),
        caption_set(events, "正在安装驱动....."),
        asked_for(events, WindowEvent::ProgramStarted, "devcon.exe"),
    }));
}

// The mixer must start at least 500 ms after the model-identifying caption. Each later step must
// follow the one before it by at least 600 ms, or simply come after it where in_order is used.
void expect_finishing_steps(const std::vector<WindowEvent>& events, const std::string& layout_caption,
                            const std::string& mixer_command, const std::string& settings_command) {
    const Moment identifying = caption_set(events, "正在识别型号.....");
    const Moment layout = caption_set(events, layout_caption);
    const Moment mixer = started(events, mixer_command);
    const Moment mixer_returned = start_returned(events, mixer_command);
    const Moment settings = started(events, settings_command);
    const Moment settings_returned = start_returned(events, settings_command);
    const Moment web_page = asked_for(events, WindowEvent::ShellOpened, qz::links::WebPage);
    EXPECT_TRUE(at_least_apart(identifying, mixer, 500));
    // With the 7.1 caption, the layout caption appears between the mixer and the settings program.
    // With any other caption, it appears after the settings program and before the web page.
    if (layout_caption == "型号为7.1声卡") {
        EXPECT_TRUE(in_order({mixer_returned, layout}));
        EXPECT_TRUE(at_least_apart(layout, settings, 600));
        EXPECT_TRUE(at_least_apart(settings_returned, web_page, 600));
    } else {
        EXPECT_TRUE(at_least_apart(mixer_returned, settings, 600));
        EXPECT_TRUE(in_order({settings_returned, layout}));
        EXPECT_TRUE(at_least_apart(layout, web_page, 600));
    }
    // How each was asked for.
    std::vector<std::string> shell_opened;
    // Every start of the mixer or settings command, and every shell open, must ask for
    // SW_SHOWNORMAL.
    for (const WindowEvent& event : events) {
        if (event.kind == WindowEvent::ProgramStarted && (event.text == mixer_command || event.text == settings_command)) {
            EXPECT_EQ(event.show, SW_SHOWNORMAL) << "started in a normal window: " << event.text;
        }
        if (event.kind == WindowEvent::ShellOpened) {
            shell_opened.push_back(event.text);
            EXPECT_EQ(event.show, SW_SHOWNORMAL) << "opened in a normal window: " << event.text;
        }
    }
    // Exactly one shell open must happen, and it must be for the web page.
    EXPECT_EQ(shell_opened, std::vector<std::string>{qz::links::WebPage}) << "the shell opens the web page only";
}

}  // namespace e2e
