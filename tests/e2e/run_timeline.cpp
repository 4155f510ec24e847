#include "run_timeline.h"

#include "mx8_checks.h"
#include "unit_ids.h"
#include "win32_handles.h"

#include <cstdio>

using namespace qztest;
namespace ids = qz::unit_ids;

namespace e2e {

namespace {

// The times come from clocks that read the same wall clock at different resolutions (the
// hook's to 100 ns, Wine's server's to the microsecond when it wakes for a request).
constexpr double ClockSlackMs = 2.0;

// The payload archive's entries: one progress event each, and a last one with 100.
constexpr int PayloadEntries = 124;

std::string listing(const std::vector<Moment>& moments) {
    std::int64_t first = 0;
    for (const Moment& moment : moments) {
        if (moment.time && (!first || moment.time < first)) first = moment.time;
    }
    std::string text = "\n";
    for (const Moment& moment : moments) {
        char when[32] = "never";
        if (moment.time) std::snprintf(when, sizeof(when), "%10.1f ms", milliseconds_between(first, moment.time));
        text += std::string("  ") + when + "  " + moment.what + "\n";
    }
    return text;
}

}  // namespace

Moment caption_set(const std::vector<WindowEvent>& events, const std::string& caption) {
    std::size_t at = find_event(events, WindowEvent::TextSet, ids::StatusLine, &caption);
    return {"caption " + caption, at < events.size() ? events[at].time : 0};
}

Moment key_written(HKEY root, const std::string& key) {
    qz::RegKey open;
    FILETIME written{};
    std::int64_t time = 0;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, open.put()) == ERROR_SUCCESS &&
        RegQueryInfoKeyA(open.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, &written) == ERROR_SUCCESS) {
        time = (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    }
    return {key + " written", time};
}

Moment started(const std::vector<StandInStart>& starts, const std::string& stand_in, const std::string& part) {
    for (const StandInStart& start : starts) {
        if (start.stand_in == stand_in && start.command_line.find(part) != std::string::npos) {
            return {stand_in + " started: " + start.command_line, start.created};
        }
    }
    return {stand_in + " started with " + part, 0};
}

::testing::AssertionResult in_order(const std::vector<Moment>& moments) {
    for (std::size_t i = 0; i < moments.size(); ++i) {
        if (!moments[i].time) {
            return ::testing::AssertionFailure() << "never happened: " << moments[i].what << listing(moments);
        }
        if (i > 0 && milliseconds_between(moments[i - 1].time, moments[i].time) < -ClockSlackMs) {
            return ::testing::AssertionFailure() << moments[i].what << " came before " << moments[i - 1].what
                                                 << listing(moments);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult at_least_apart(const Moment& earlier, const Moment& later, double ms) {
    if (!earlier.time || !later.time) {
        return ::testing::AssertionFailure() << "never happened:" << listing({earlier, later});
    }
    double apart = milliseconds_between(earlier.time, later.time);
    if (apart < ms - ClockSlackMs) {
        return ::testing::AssertionFailure() << later.what << " came " << apart << " ms after " << earlier.what
                                             << ", not at least " << ms << " ms" << listing({earlier, later});
    }
    return ::testing::AssertionSuccess();
}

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
    ASSERT_GE(events.size(), from + std::size(busy)) << describe(events);
    for (std::size_t i = 0; i < std::size(busy); ++i) {
        const WindowEvent& seen = events[from + i];
        EXPECT_TRUE(seen.kind == busy[i].kind && seen.control_id == busy[i].control_id && seen.text == busy[i].text)
            << "change " << i << " of the busy state\n" << describe(events);
    }
}

void expect_unpacking_progress(const std::vector<WindowEvent>& events) {
    std::vector<int> expected;
    for (int i = 0; i < PayloadEntries; ++i) {
        expected.push_back(static_cast<int>(static_cast<double>(i) / PayloadEntries * 100));
    }
    expected.push_back(100);
    std::vector<int> positions;
    for (const WindowEvent& event : events) {
        if (event.kind == WindowEvent::PositionSet && event.control_id == ids::ProgressBar) {
            positions.push_back(event.position);
        }
    }
    EXPECT_EQ(positions, expected);
}

void expect_registration_steps_under_their_captions(const std::vector<WindowEvent>& events,
                                                    const std::vector<StandInStart>& starts, bool recording) {
    std::vector<Moment> moments = {
        caption_set(events, "正在注册插件....."),
        key_written(HKEY_CURRENT_USER, "Software\\qZ\\Skins"),
        key_written(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
        caption_set(events, "正在关联文件....."),
        key_written(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.qz"),
        key_written(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\qZSettings\\shell\\Restore\\command"),
        caption_set(events, "正在安装ASIO....."),
    };
    if (recording) moments.push_back(started(starts, "cmd", "regsvr32"));
    moments.push_back(key_written(HKEY_CURRENT_USER, "Software\\qZTest\\asio"));
    moments.push_back(caption_set(events, "正在安装配置文件....."));
    moments.push_back(
        key_written(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"));
    moments.push_back(key_written(HKEY_CURRENT_USER, mx8_checks::Key));
    moments.push_back(caption_set(events, "正在安装驱动....."));
    if (recording) moments.push_back(started(starts, "cmd", "devcon.exe"));
    EXPECT_TRUE(in_order(moments));
}

void expect_finishing_pauses(const std::vector<WindowEvent>& events, const Places& places,
                             const std::vector<StandInStart>& starts, const std::string& layout_caption,
                             const std::string& settings_command) {
    const Moment identifying = caption_set(events, "正在识别型号.....");
    const Moment layout = caption_set(events, layout_caption);
    const bool seven = layout_caption == "型号为7.1声卡";
    Moment mixer = {"mixer started without arguments", 0};
    for (const StandInStart& start : starts) {
        if (start.stand_in == "qzmixer" && start.command_line == "\"" + places.install + "\\qzmixer.exe\"") {
            mixer.time = start.created;
            break;
        }
    }
    const Moment web_page = started(starts, "qz_test_child", "record");
    EXPECT_TRUE(at_least_apart(identifying, mixer, 500));
    EXPECT_TRUE(at_least_apart(identifying, layout, seven ? 500 : 1100));
    EXPECT_TRUE(at_least_apart(layout, web_page, seven ? 1200 : 600));
    if (settings_command.empty()) return;
    Moment settings = {"settings file's command started", 0};
    for (const StandInStart& start : starts) {
        if (start.stand_in == "cmd" && start.command_line == settings_command) {
            settings.time = start.created;
            EXPECT_EQ(start.show, SW_HIDE) << "the settings file's command runs hidden";
        }
    }
    if (seven) {
        EXPECT_TRUE(at_least_apart(layout, settings, 600));
    } else {
        EXPECT_TRUE(at_least_apart(identifying, settings, 1100));
        EXPECT_TRUE(in_order({settings, layout}));
    }
    EXPECT_TRUE(at_least_apart(settings, web_page, 600));
}

}  // namespace e2e
