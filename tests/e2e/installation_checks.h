// What a finished installer run must have left on the machine, read back from Wine's file
// system, registry and shell links and compared with the build's own files.
#pragma once

#include "wine_test_support.h"

#include <string>
#include <vector>

namespace e2e {

// Where an installation lands on the test machine. Folders end without a backslash.
struct Places {
    std::string install;   // ProgramFiles + "\qZ Project"
    std::string desktop;   // the test's own desktop folder
    std::string programs;  // the start-menu programs folder
    std::string app_data;  // the application-data folder
    std::string temp;      // the temporary folder
};
Places places_of_this_machine();

// The build tree (the folder above the programs' folder), without a trailing backslash.
std::string build_folder();

// Relative paths of every file and folder below `folder`, sorted ("a\b" for nested ones).
std::vector<std::string> tree_entries(const std::string& folder);

// The installation folder holds the payload archive's 124 entries, each file byte for byte
// as the build laid it out; `extra` names files the stand-ins add at run time.
void expect_installation_folder(const Places& places, const std::vector<std::string>& extra);
// The temporary archive (the whole payload archive) and the marker file.
void expect_temporary_files(const Places& places);
// The five values of the uninstall entry, in the view Windows lists 32-bit programs in.
void expect_uninstall_entry(const Places& places);
// The three shortcuts and the desktop copies of the effects folder and download link;
// `user_files` names files the user put on the desktop, which stay.
void expect_shortcuts_and_desktop_copies(const Places& places, const std::vector<std::string>& user_files = {});
// Plugins, add-on, skin, mixer and setup values of the family tree; file associations in
// both classes keys; the autorun value; the compatibility layer; the ASIO registration as
// the stand-in library recorded it; the twelve MX8 records.
void expect_registrations(const Places& places, int installations = 1);
// The folder that the installer makes new for each of its processes, for the programs it runs
// and the driver package: "qZ-Audio-driver-" and 32 hex digits in this one.
constexpr const char* PrivateFolderParent = "C:\\windows\\Temp";
// Every entry "qZ-Audio-driver-*" in PrivateFolderParent, sorted, each checked to be a folder
// of that form. The prefix is the test's own, so these are the private folders of the
// installers that the test ran.
std::vector<std::string> private_folders();

// The run-time redistributable's stand-in has registered its product key.
bool runtime_registered();
// The run-time redistributable written into the private folder and run (its stand-in's product
// key present).
void expect_runtime_installed(const std::string& private_folder);
// The device console tool and the driver package of this Windows' bitness in the private folder.
void expect_driver_files(const std::string& private_folder);

// The lines the mixer stand-in recorded, one per start.
std::vector<std::string> mixer_starts(const Places& places);

}  // namespace e2e
