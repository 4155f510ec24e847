/*
 * Creates an in-process ShellLink object, loads the file through its IPersistFile and copies out
 * the four strings, while the show command comes from the file's raw bytes. Any failure leaves the
 * affected fields empty.
 */
#include "shell_link_reader.h"
#include "wine_test_support.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace qztest {

std::ostream& operator<<(std::ostream& out, const ShellLink& link) {
    return out << "{" << link.target << " | " << link.description << " | " << link.arguments
               << " | " << link.working_folder << " | show " << link.show << "}";
}

ShellLink read_shell_link(const std::string& file) {
    ShellLink content;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
        return content;
    }
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        wchar_t wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(persist->Load(wide, STGM_READ))) {
            char text[MAX_PATH] = {};
            // SLGP_RAWPATH returns the stored target without expanding environment variables.
            link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
            content.target = text;
            // Clearing the first byte keeps a getter that fails from leaving the previous field's
            // text behind.
            text[0] = 0;
            link->GetDescription(text, MAX_PATH);
            content.description = text;
            text[0] = 0;
            link->GetArguments(text, MAX_PATH);
            content.arguments = text;
            text[0] = 0;
            link->GetWorkingDirectory(text, MAX_PATH);
            content.working_folder = text;
        }
        persist->Release();
    }
    link->Release();
    // Read even when loading failed, so show can be set while the strings stay empty. The byte at
    // 0x3C needs a file of at least 0x3D bytes.
    Bytes bytes = read_file(file);
    if (bytes.size() > 0x3C) content.show = bytes[0x3C];
    return content;
}

}  // namespace qztest
