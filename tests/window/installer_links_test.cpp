// The two small buttons hand their addresses to the shell: the contact link with the verb
// "open" in a hidden window, the shop address with its default verb in a normal window. The
// schemes of both addresses are given a handler of our own that records how it was started.
#include "installer_window_driver.h"
#include "link_settings.h"
#include "unit_ids.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;
namespace ids = qz::unit_ids;

namespace {

std::string scheme_of(const std::string& address) { return address.substr(0, address.find(':')); }

std::string file_text(const std::string& path) {
    Bytes bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

void register_handler(const std::string& scheme, const std::string& verb) {
    std::string key = scheme + "\\shell\\" + verb + "\\command";
    std::string command = "\"" + built_program("qz_test_child.exe") + "\" record \"%1\"";
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &handle), ERROR_SUCCESS);
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>(command.size() + 1));
    RegSetValueExA(handle, "URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(handle);
    HKEY scheme_key = nullptr;
    RegCreateKeyA(HKEY_CLASSES_ROOT, scheme.c_str(), &scheme_key);
    RegSetValueExA(scheme_key, "URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(scheme_key);
}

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
        ScratchKey handler(HKEY_CLASSES_ROOT, scheme_of(c.address));
        register_handler(scheme_of(c.address), "open");
        ScratchFolder folder("installer-links");
        std::string record = folder.file("record.txt");
        SetEnvironmentVariableA("QZ_RECORD_FILE", record.c_str());
        InstallerWindow window;
        ASSERT_TRUE(window.ready());
        window.click_button(c.button);
        EXPECT_TRUE(eventually([&] { return file_text(record).find("show: ") != std::string::npos; }))
            << "the handler did not run";
        std::string text = file_text(record);
        EXPECT_NE(text.find(c.address), std::string::npos) << text;
        EXPECT_NE(text.find(c.show), std::string::npos) << text;
        EXPECT_EQ(window.close(), 0);
        SetEnvironmentVariableA("QZ_RECORD_FILE", nullptr);
    }
}

}  // namespace
