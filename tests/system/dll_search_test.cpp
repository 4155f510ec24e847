// Where a program started as the installer starts (qz::start_program) finds a DLL that it loads
// by its bare name: in the system folder only, never beside the program, where a downloaded
// installer lies among whatever else was downloaded. The DLL is one of our own (Wine would take
// its built-in copy of a system DLL wherever the file lies), copied under a name of the test's
// own beside a probe program, and for some cases into the system folder too. A probe that leaves
// the search as Windows sets it finds the copy beside it, so a wider search shows.
#include "planted_programs.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace qztest;

namespace {

std::string system_folder() {
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, length);
}

// A file copied into the system folder (the 32-bit one, where a 32-bit program's loads look, in
// the 64-bit Windows too), removed again at the end.
class SystemFolderCopy {
public:
    SystemFolderCopy(const std::string& source, const std::string& name)
        : path_(system_folder() + "\\" + name), copied_(CopyFileA(source.c_str(), path_.c_str(), TRUE) != FALSE) {}
    ~SystemFolderCopy() {
        if (copied_) DeleteFileA(path_.c_str());
    }
    SystemFolderCopy(const SystemFolderCopy&) = delete;
    SystemFolderCopy& operator=(const SystemFolderCopy&) = delete;
    bool copied() const { return copied_; }

private:
    std::string path_;
    bool copied_;
};

enum class From { Nowhere, ProgramFolder, SystemFolder };

struct SearchCase {
    const char* what;
    const char* mode;  // the probe's: "started" as the installer, or "plain"
    bool in_system_folder;
    From expected;
};

TEST(DllSearch, AProgramStartedAsTheInstallerLoadsADllByNameFromTheSystemFolderOnly) {
    const SearchCase cases[] = {
        {"started, beside the program only", "started", false, From::Nowhere},
        {"started, beside the program and in the system folder", "started", true, From::SystemFolder},
        {"plain, beside the program only", "plain", false, From::ProgramFolder},
        {"plain, beside the program and in the system folder", "plain", true, From::ProgramFolder},
    };
    PlantedPrograms probe("qz_dll_search_probe.exe");
    ASSERT_TRUE(probe.ready());
    const std::string library = built_program("qz_dll_search_library.dll");
    int index = 0;
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of this run's own: other runs of the tests may use the system folder meanwhile.
        const std::string name = "qz_search_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(index) + ".dll";
        const std::string record = probe.file("record-" + std::to_string(index++) + ".txt");
        ASSERT_TRUE(CopyFileA(library.c_str(), (probe.program_folder() + "\\" + name).c_str(), TRUE));
        std::optional<SystemFolderCopy> system_copy;
        if (c.in_system_folder) {
            system_copy.emplace(library, name);
            ASSERT_TRUE(system_copy->copied());
        }
        ASSERT_EQ(probe.run(std::string(c.mode) + " " + name + " \"" + record + "\""), 0);

        std::string expected = "not loaded, error 126";  // ERROR_MOD_NOT_FOUND
        if (c.expected == From::ProgramFolder) expected = probe.program_folder() + "\\" + name;
        if (c.expected == From::SystemFolder) expected = system_folder() + "\\" + name;
        EXPECT_EQ(read_text_file(record), expected + "\r\n");
    }
}

}  // namespace
