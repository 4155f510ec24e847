#include "system_operations.h"
#include "win32_handles.h"

#include <objidl.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shobjidl.h>


namespace qz {

bool create_shortcut(const Text& shortcut_file, const Text& target,
                     const std::optional<Text>& description, const std::optional<Text>& arguments,
                     const std::optional<Text>& working_folder) {
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.put_void()))) {
        return false;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return false;

    link->SetPath(target.c_str());
    link->SetShowCmd(SW_SHOW);
    if (description) link->SetDescription(description->c_str());
    if (arguments) link->SetArguments(arguments->c_str());
    if (working_folder) link->SetWorkingDirectory(working_folder->c_str());

    // A name without any full stop gets the link extension; any full stop, also one in a
    // folder name, counts as an extension already given.
    Text name = shortcut_file;
    if (name.find('.') == Text::npos) {
        name += ".lnk";
        if (name.size() >= MAX_PATH) return false;
    }
    return SUCCEEDED(file->Save(ansi_to_wide(name).c_str(), TRUE));
}

void shell_execute(std::optional<int> operation, const Text& file,
                   const std::optional<Text>& parameters, const std::optional<Text>& working_folder,
                   std::optional<ShowMode> show) {
    const char* verb = operation == ShellOperationOpen ? "open" : nullptr;
    int show_command = show == ShowMode::Hidden ? SW_HIDE : SW_SHOWNORMAL;
    ShellExecuteA(nullptr, verb, file.c_str(), parameters ? parameters->c_str() : nullptr,
                  working_folder ? working_folder->c_str() : "", show_command);
}

int show_message_box(const Text& message, unsigned style, const std::optional<Text>& title,
                     HWND owner) {
    if (!(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
    const char* caption = title ? title->c_str() : "信息：";
    int button = MessageBoxA(owner, message.c_str(), caption, style);
    return button == IDOK ? 0 : button;
}

}  // namespace qz
