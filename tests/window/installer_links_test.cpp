// The two small buttons hand their addresses to the shell: the contact link in a hidden
// window, the shop address in a normal one. The schemes of both addresses are given a handler
// of our own that records how it was started, and in which folder: the installer makes its
// own program's folder the current folder at start, and what it starts inherits it. (Which
// verb each button asks for is seen in the calls themselves: installer_probe_test.)
#include "installer_window_driver.h"
#include "link_settings.h"
#include "unit_ids.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qztest;
namespace ids = qz::unit_ids;

namespace {

TEST(InstallerLinks, ButtonsOpenTheirAddressesThroughTheShell) {
    struct Case {
        const char* what;
        int button;
        std::string address;
        const char* show;  // SW_HIDE 0, SW_SHOWNORMAL 1
    } cases[] = {
        {"contact button", ids::ContactButton, qz::links::ContactLink, "show: 0"},
        {"shop button", ids::ShopButton, qz::links::ShopAddress, "show: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeHandler handler(c.address);
        ASSERT_TRUE(handler.registered());
        ScratchFolder folder("installer-links");
        std::string record = folder.file("record.txt");
        SetEnvironmentVariableA("QZ_RECORD_FILE", record.c_str());
        // The installer starts in a folder that is not its own.
        ScratchFolder elsewhere("installer-links-start");
        std::optional<InstallerWindow> window;
        {
            CurrentFolder start(elsewhere.path());
            window.emplace();
        }
        ASSERT_TRUE(window->ready());
        window->click_button(c.button);
        EXPECT_TRUE(eventually([&] { return read_text_file(record).find("show: ") != std::string::npos; }))
            << "the handler did not run";
        std::string text = read_text_file(record);
        EXPECT_NE(text.find(" record \"" + c.address + "\"\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nfolder: " + program_folder() + "\r\n"), std::string::npos)
            << text << "the installer's folder is " << program_folder();
        EXPECT_NE(text.find(std::string("\r\n") + c.show + "\r\n"), std::string::npos) << text;
        EXPECT_EQ(window->close(), 0);
        SetEnvironmentVariableA("QZ_RECORD_FILE", nullptr);
    }
}

}  // namespace
