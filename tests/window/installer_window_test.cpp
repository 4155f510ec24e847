// The installer's window as the user meets it: the idle state after start, the marker file,
// the licence link, the agreement box, an install click without agreement, and the end.
#include "installer_window_driver.h"
#include "unit_ids.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace qztest;
namespace ids = qz::unit_ids;

namespace {

// GetTempPathA gives a folder ending in a backslash, so callers append a file name straight after
// it.
std::string temp_folder() {
    char path[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, path);
    return path;
}

// Every unit that all_states snapshots; a unit left out here could change during the install-click
// test without that test noticing.
const int AllUnits[] = {ids::LicenceView, ids::AgreementBox, ids::LicenceLink, ids::StatusLine,
                        ids::InstallButton, ids::StartLabel, ids::ContactButton, ids::ShopButton,
                        ids::ProgressBar};

// The snapshot is keyed by control id, so two snapshots compare with one EXPECT_EQ through
// UnitState's defaulted ==.
std::map<int, UnitState> all_states(const InstallerWindow& window) {
    std::map<int, UnitState> states;
    for (int id : AllUnits) states[id] = window.state(id);
    return states;
}

// Each test of this fixture gets its own freshly started installer from InstallerWindow's default
// arguments; SetUp stops the test when the window never appeared, and TearDown closes it and
// expects exit code 0.
class InstallerWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.ready()) << "the window qzTool did not appear"; }
    // Skipped when the window never appeared, since SetUp has already failed the test in that
    // case.
    void TearDown() override {
        if (window.ready()) {
            EXPECT_EQ(window.close(), 0) << "exit code after closing the window";
        }
    }
    InstallerWindow window;
};

TEST_F(InstallerWindowTest, IdleStateAfterStart) {
    EXPECT_EQ(window.form_place(), (UnitPlace{50, 50, 709, 419}));
    EXPECT_EQ(window_text(window.form()), "qzTool");

    // A null text means the text is not compared here; the licence view's long text is checked on
    // its own below.
    struct Expected {
        int id;
        UnitPlace place;
        bool shown;
        const char* text;
    } units[] = {
        {ids::LicenceView, {8, 24, 696, 288}, false, nullptr},
        {ids::AgreementBox, {16, 392, 120, 16}, true, "我已经阅读并同意"},
        {ids::LicenceLink, {136, 392, 96, 16}, true, "用户许可协议"},
        {ids::StatusLine, {8, 342, 704, 16}, false, ""},
        // Centred: 709 / 2 - 259 / 2 = 225 after truncation.
        {ids::InstallButton, {225, 336, 259, 51}, true, ""},
        {ids::StartLabel, {594, 434, 96, 24}, true, "开始安装》》"},
        {ids::ContactButton, {660, 654, 32, 32}, true, ""},
        {ids::ShopButton, {616, 654, 32, 32}, true, ""},
        {ids::ProgressBar, {8, 359, 704, 9}, false, ""},
    };
    // SCOPED_TRACE puts the unit id into every failure inside the loop; the ASSERT ends the whole
    // test at the first unit without a handle, because the reads that follow need it.
    for (const Expected& unit : units) {
        SCOPED_TRACE("unit " + std::to_string(unit.id));
        ASSERT_NE(window.unit(unit.id), nullptr);
        EXPECT_EQ(window.place(unit.id), unit.place);
        EXPECT_EQ(window.shown(unit.id), unit.shown);
        if (unit.text) {
            EXPECT_EQ(window.text(unit.id), unit.text);
        }
    }
    // The agreement box starts ticked, which the later tests rely on when they untick it first.
    EXPECT_EQ(window.ticked(ids::AgreementBox), BST_CHECKED);

    // The hidden licence view holds the licence text: GBK, CR LF between lines.
    std::string licence = window.text(ids::LicenceView);
    // The exact byte length pins the whole text; rfind with start position 0 returns 0 only when
    // the text begins with the given prefix.
    EXPECT_EQ(licence.size(), 1591u);
    EXPECT_EQ(licence.rfind("  \r\n\r\n\r\n   软件安装许可协议\r\n", 0), 0u) << licence.substr(0, 40);
    // Each heading is searched from just past the previous find, so the headings must appear in
    // this order; a missing one leaves `at` where it was, so the later headings are still checked.
    std::size_t at = 0;
    for (const char* heading : {"\r\n1  使用权\r\n", "\r\n2  技术支持\r\n", "\r\n3  版本升级\r\n",
                                "\r\n4  一般限制\r\n", "\r\n5  ", "\r\n6  声明\r\n",
                                "\r\n7 知识产权和保密\r\n", "\r\n售后服务。\r\n"}) {
        std::size_t found = licence.find(heading, at);
        EXPECT_NE(found, std::string::npos) << "heading in order: " << heading;
        if (found != std::string::npos) at = found + 1;
    }
    // Every LF must follow a CR; the i > 0 test covers an LF as the very first byte.
    for (std::size_t i = 0; i < licence.size(); ++i) {
        if (licence[i] == '\n') {
            ASSERT_TRUE(i > 0 && licence[i - 1] == '\r') << "bare LF at " << i;
        }
    }

    // The picture is for people, not a check: have the window paint everything now, and wait
    // until its thread has done so, before it is taken.
    RedrawWindow(window.form(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A sent WM_NULL returns only once the window's thread has handled it, and so after the
    // painting queued before it; the LongWait timeout keeps a hung window from blocking the test.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window.form(), WM_NULL, 0, 0, SMTO_NORMAL, LongWait, &ignored);
    // The harness architecture in the name gives each architecture its own picture file.
    std::string shot = artefact_folder() + "\\qzTool-idle-" + harness_arch() + ".bmp";
    EXPECT_TRUE(window.save_screenshot(shot)) << shot;
}

// Not a fixture test: each pass writes the marker first and only then starts its own installer.
TEST(InstallerMarkerFile, RewrittenWithTheSameFourBytesAtEachStart) {
    std::string marker = temp_folder() + "wqpn.exe";
    // The longer earlier content catches a rewrite that keeps old bytes past the fourth; the empty
    // one catches a marker that is only appended to.
    for (const char* earlier : {"an older, longer marker", ""}) {
        SCOPED_TRACE(std::string("earlier content: ") + earlier);
        write_file(marker, earlier);
        InstallerWindow window;
        ASSERT_TRUE(window.ready());
        EXPECT_EQ(read_file(marker), (Bytes{0x09, 0x00, 0x07, 0x08}));
        EXPECT_EQ(window.close(), 0);
    }
}

TEST_F(InstallerWindowTest, LicenceLinkShowsAndHidesTheLicence) {
    // Starting from the hidden idle state, each click toggles the view: shown, hidden, shown,
    // hidden.
    for (bool expected : {true, false, true, false}) {
        window.click_label(ids::LicenceLink);
        EXPECT_EQ(window.shown(ids::LicenceView), expected);
    }
}

// The steps run in order on one window, each starting from the state the step before left; the
// last row is the one where ticking hides the shown licence.
TEST_F(InstallerWindowTest, TickingHidesAShownLicenceUntickingChangesNothing) {
    struct Step {
        const char* what;
        int click;  // a unit to click
        bool licence_shown;
        long ticked;
    } steps[] = {
        {"untick with the licence hidden", ids::AgreementBox, false, BST_UNCHECKED},
        {"tick with the licence hidden", ids::AgreementBox, false, BST_CHECKED},
        {"show the licence", ids::LicenceLink, true, BST_CHECKED},
        {"untick with the licence shown", ids::AgreementBox, true, BST_UNCHECKED},
        {"tick with the licence shown", ids::AgreementBox, false, BST_CHECKED},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The box is a button and takes BM_CLICK; the link is a label and needs a mouse press and
        // release.
        if (step.click == ids::AgreementBox) {
            window.click_button(step.click);
        } else {
            window.click_label(step.click);
        }
        EXPECT_EQ(window.shown(ids::LicenceView), step.licence_shown);
        EXPECT_EQ(window.ticked(ids::AgreementBox), step.ticked);
    }
}

TEST_F(InstallerWindowTest, InstallClickWithoutAgreementOnlyShowsTheLicence) {
    // Deleted first so that a file left from an earlier run cannot fail the check that nothing is
    // written.
    std::string archive = temp_folder() + "qZ Audio Driver.temp";
    DeleteFileA(archive.c_str());
    // Untick first, since the idle state has the box ticked.
    window.click_button(ids::AgreementBox);
    ASSERT_EQ(window.ticked(ids::AgreementBox), BST_UNCHECKED);

    // The install button and the start label do the same.
    for (int clicked : {ids::InstallButton, ids::StartLabel}) {
        SCOPED_TRACE("clicked unit " + std::to_string(clicked));
        // The pass before leaves the licence shown; it is hidden again so that this click's
        // showing of it can be seen.
        if (window.shown(ids::LicenceView)) window.click_label(ids::LicenceLink);
        ASSERT_FALSE(window.shown(ids::LicenceView));
        auto before = all_states(window);
        if (clicked == ids::InstallButton) {
            window.click_button(clicked);
        } else {
            window.click_label(clicked);
        }
        auto after = all_states(window);
        EXPECT_TRUE(after[ids::LicenceView].shown);
        // Clearing the one expected change lets the map comparison report any other unit that
        // changed.
        after[ids::LicenceView].shown = false;
        EXPECT_EQ(after, before) << "a unit other than the licence view changed";
        EXPECT_FALSE(file_exists(archive)) << "nothing is written";
    }
}

TEST(InstallerEnd, ClosingTheWindowEndsWithExitCodeZero) {
    InstallerWindow window;
    ASSERT_TRUE(window.ready());
    EXPECT_EQ(window.close(), 0);
}

// Real mouse input on the close box; wait is used instead of close because the program is expected
// to end by itself.
TEST(InstallerEnd, AClickOnTheCloseBoxEndsTheProgram) {
    InstallerWindow window;
    ASSERT_TRUE(window.ready());
    ASSERT_TRUE(window.click_close_box()) << "the pointer did not reach the close box";
    EXPECT_EQ(window.wait(LongWait), 0) << "the program did not end";
}

TEST(InstallerWindowMoves, ByDraggingItsTitleBand) {
    InstallerWindow window;
    ASSERT_TRUE(window.ready());
    ASSERT_EQ(window.form_place(), (UnitPlace{50, 50, 709, 419}));
    // From 50, 50 a drag by 120, 80 should put the window at 170, 130 with its size unchanged.
    ASSERT_TRUE(window.drag_title_band(120, 80)) << "the press on the title band did not start a move";
    // Polled with eventually, because the move only happens once the window's thread has taken the
    // input.
    EXPECT_TRUE(eventually([&] { return window.form_place() == UnitPlace{170, 130, 709, 419}; }))
        << "the window is at " << window.form_place().left << ", " << window.form_place().top;
    // A press on the band away from the close box leaves the program running; the close box
    // at the window's new place still ends it.
    EXPECT_TRUE(window.running());
    ASSERT_TRUE(window.click_close_box());
    EXPECT_EQ(window.wait(LongWait), 0);
}

}  // namespace
