#include "system_operations.h"
#include "held_folder.h"
#include "win32_handles.h"

#include <objidl.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <cstdint>
#include <vector>

namespace qz {

namespace {

// The bytes a shell link saves itself as.
std::vector<std::uint8_t> saved_link(IPersistStream& link) {
    ComPtr<IStream> memory;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put())) || FAILED(link.Save(memory.get(), TRUE))) {
        return {};
    }
    STATSTG about{};
    HGLOBAL block = nullptr;
    if (FAILED(memory->Stat(&about, STATFLAG_NONAME)) || FAILED(GetHGlobalFromStream(memory.get(), &block))) {
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (!bytes) return {};
    std::vector<std::uint8_t> copy(bytes, bytes + about.cbSize.QuadPart);
    GlobalUnlock(block);
    return copy;
}

// The bytes of a link that starts `target` with show command 5 (SW_SHOW) and what else is
// given; empty when the link could not be made. The link saves itself into memory, not to its
// file: saving to a file writes through whatever stands at the name, a link to someone else's
// file included.
std::vector<std::uint8_t> link_bytes(const Text& target, const std::optional<Text>& description,
                                     const std::optional<Text>& arguments, const std::optional<Text>& working_folder) {
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistStream> stream_form;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.put_void())) ||
        FAILED(link->QueryInterface(IID_IPersistStream, stream_form.put_void()))) {
        return {};
    }
    link->SetPath(target.c_str());
    link->SetShowCmd(SW_SHOW);
    if (description) link->SetDescription(description->c_str());
    if (arguments) link->SetArguments(arguments->c_str());
    if (working_folder) link->SetWorkingDirectory(working_folder->c_str());
    return saved_link(*stream_form.get());
}

// A name without any full stop gets the link extension; any full stop, also one in a folder
// name, counts as an extension already given.
Text link_file_name(const Text& name) {
    return name.find('.') == Text::npos ? name + ".lnk" : name;
}

}  // namespace

bool create_shortcut(const Text& shortcut_file, const Text& target,
                     const std::optional<Text>& description, const std::optional<Text>& arguments,
                     const std::optional<Text>& working_folder) {
    const Text name = link_file_name(shortcut_file);
    if (name.size() >= MAX_PATH) return false;
    const std::vector<std::uint8_t> bytes = link_bytes(target, description, arguments, working_folder);
    return !bytes.empty() && write_bytes_to_file(name, {ByteBlock(bytes)});
}

bool create_shortcut(const HeldFolder& folder, const Text& name, const Text& target,
                     const std::optional<Text>& description) {
    const std::vector<std::uint8_t> bytes = link_bytes(target, description, std::nullopt, std::nullopt);
    return !bytes.empty() && folder.write_file(link_file_name(name), {ByteBlock(bytes)});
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
