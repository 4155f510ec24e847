#include "copy_folder.h"

#include "automation_values.h"
#include "win32_handles.h"

#include <objbase.h>
#include <oaidl.h>

namespace qz {

void copy_folder(const Text& source_folder, const Text& destination_folder) {
    CLSID file_system_class;
    if (FAILED(CLSIDFromProgID(L"scripting.FileSystemObject", &file_system_class))) return;
    ComPtr<IDispatch> file_system;
    if (FAILED(CoCreateInstance(file_system_class, nullptr, CLSCTX_ALL, IID_IDispatch,
                                file_system.put_void()))) {
        return;
    }

    wchar_t method_name[] = L"CopyFolder";
    LPOLESTR names[] = {method_name};
    DISPID copy_folder_id = DISPID_UNKNOWN;
    if (FAILED(file_system->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT,
                                          &copy_folder_id))) {
        return;
    }

    // Automation takes the arguments last first. Without the third argument the method
    // replaces files that exist at the destination.
    VariantArray<2> arguments;
    arguments.set_text(0, destination_folder);
    arguments.set_text(1, source_folder);
    DISPPARAMS call{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    file_system->Invoke(copy_folder_id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &call,
                        nullptr, nullptr, nullptr);
}

}  // namespace qz
