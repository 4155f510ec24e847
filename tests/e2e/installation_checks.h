// What a finished installer run must have left on the machine, read back from Wine's file
// system, registry and shell links and compared with the build's own files.
#pragma once

#include "wine_test_support.h"

#include <string>
#include <vector>

namespace e2e {

// Where an installation lands on the test machine. Folders end without a backslash.
struct Places {
    std::string install;   // the machine's program-files folder (the x86 one on 64-bit Windows) + "\qZ Project"
    std::string desktop;   // the test's own desktop folder
    std::string programs;  // the start-menu programs folder
    std::string app_data;  // the application-data folder
    std::string temp;      // the temporary folder
};
Places places_of_this_machine();

// A text value's text, without its terminating zero (empty when there is none).
std::string text_value(HKEY root, const std::string& key, const std::string& name, REGSAM view = 0);

// The build tree (the folder above the programs' folder), without a trailing backslash.
std::string build_folder();

// Relative paths of every file and folder below `folder`, sorted ("a\b" for nested ones).
std::vector<std::string> tree_entries(const std::string& folder);

// The installation folder holds the payload archive's 124 entries, each file byte for byte
// as the build laid it out; `extra` names files the stand-ins add at run time.
void expect_installation_folder(const Places& places, const std::vector<std::string>& extra);
// What the installer writes into the user's temporary folder: the marker file "wqpn.exe".
inline const qztest::Bytes MarkerBytes = {0x09, 0x00, 0x07, 0x08};
// The marker file in the temporary folder, and no payload archive there: the archive goes
// only into the installer's private folder.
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
// The folder that the installer makes new for each of its installations, for the payload
// archive, the programs it runs and the driver package, and removes again when the
// installation ends: "qZ-Audio-driver-" and 32 hex digits in this one.
constexpr const char* PrivateFolderParent = "C:\\windows\\Temp";
// Every entry "qZ-Audio-driver-*" in PrivateFolderParent, sorted, each checked to be a folder
// of that form. The prefix is the test's own, so these are the private folders of the
// installers that the test ran.
std::vector<std::string> private_folders();
// The private folders that the command lines name (the run-time redistributable's start, the
// device console tool's runs), in the order they are first named, each checked to be of the
// private folder's form. The folder itself is gone once the installation has ended; its name
// stays in the lines.
std::vector<std::string> private_folders_named(const std::vector<std::string>& command_lines);
// The one private folder that the command lines name; empty, and a failure, when they name
// none or more than one.
std::string private_folder_named(const std::vector<std::string>& command_lines);

// What the installer writes into its private folder, by file name: the payload archive, the
// run-time redistributable, and the device console tool and the driver package of this
// Windows' bitness.
const std::string ArchiveFile = "qZ Audio Driver.temp";
const std::string RuntimeFile = "vcredist_x86.exe";
const std::vector<std::string> DriverFiles = {"devcon.exe", "qz.cat", "qz.inf", "qz.sys"};
// The private folder holds these files and nothing else, each byte for byte as the build made
// it. Only while an installation has not ended (its last message box open, say).
void expect_private_folder_holds(const std::string& folder, const std::vector<std::string>& files);
// Once an installation has ended: its private folder is gone, but for `left` (what a program
// still running from it keeps), and each of those and then the folder itself is listed for
// deletion at the next restart.
void expect_private_folder_removed(const std::string& folder, const std::vector<std::string>& left = {});
// No private folder is left on the machine, or only what is listed for deletion at the next
// restart: every entry still in it, and the folder after them. For runs in which a program
// started from the folder may still have been running as the installation ended.
void expect_no_private_folder_left();

// The run-time redistributable's stand-in has registered its product key where the installer
// looks for it (the machine's own classes).
bool runtime_registered();
// The run-time redistributable was run (it runs beside the installer and may still be at work:
// its product key is waited for).
void expect_runtime_installed();

// The lines the mixer stand-in recorded, one per start.
std::vector<std::string> mixer_starts(const Places& places);

}  // namespace e2e
