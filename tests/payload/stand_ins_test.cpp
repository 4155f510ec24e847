// The payload's stand-in programs: the mixer records every command line it is started
// with in "qzmixer-commands.log" beside itself; the uninstaller, the setup tool and the
// redistributable without /q say what they are.
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

TEST(MixerStandIn, RecordsEachCommandLineBesideItself) {
    std::vector<std::string> copies = {"qzmixer.exe"};
    // The x64 mixer is tried only on 64-bit Windows, where it can run.
    if (running_on_64bit_windows()) copies.push_back("x64\\qzmixer.exe");
    for (const auto& built : copies) {
        // The blank and the Chinese characters in the folder name check that the log lands beside
        // the copy, wherever that is.
        ScratchFolder folder("混音 器");
        std::string mixer = folder.file("qzmixer.exe");
        ASSERT_TRUE(CopyFileA(built_program(built).c_str(), mixer.c_str(), FALSE));
        const std::string lines[] = {
            "\"" + mixer + "\"",
            "\"" + mixer + "\" --startup",
            "\"" + mixer + "\" --shell --load-settings C:\\qZ 项目\\基础效果\\5.1效果.qz",
        };
        std::string expected;
        for (const auto& line : lines) {
            EXPECT_EQ(run_and_wait(line), 0) << line;
            expected += line + "\r\n";
        }
        // The log must hold every line in the order started, each ended by CRLF, with nothing
        // else.
        EXPECT_EQ(read_text_file(folder.file("qzmixer-commands.log")), expected) << built;
    }
}

TEST(PlaceholderPrograms, SayWhatTheyAre) {
    struct Case {
        const char* program;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"uninst.exe", "qZ Project", "qZ Project uninstaller (placeholder): this build removes nothing."},
        {"qzsetup.exe", "qZ Project", "qZ Project setup tool (placeholder): this build changes no settings."},
        {"vcredist_x86.exe", "vcredist_x86",
         "Stand-in of the 2008 run-time redistributable (x86). Run it with /q to record the product as installed."},
    };
    for (const auto& c : cases) {
        ChildProcess child(quoted_program(c.program));
        ASSERT_TRUE(child.started()) << c.program;
        // The box is found by the dialog class "#32770" and its title, in the child's own windows.
        HWND box = wait_for_window(child.id(), "#32770", c.title);
        ASSERT_NE(box, nullptr) << c.program;
        EXPECT_EQ(message_box_text(box), c.text);
        press_message_box_ok(box);
        // After OK is pressed, each placeholder must end with 0.
        EXPECT_EQ(child.wait(LongWait), 0) << c.program;
    }
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, "Installer\\Products\\6471EC68FFE9C9C3785518AE9830CA43"));
}

}  // namespace
