/*
 * Reaches the Linux side through two exports found at run time: ntdll's __wine_unix_spawnvp starts
 * Linux programs, and kernel32's wine_get_unix_file_name maps Windows paths. Each lookup is cached
 * in a function-local static, and a failed lookup makes every call fail. The symlink helpers
 * convert both paths first, then run ln or rm through the waiting spawn.
 */
#include "linux_side.h"

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace qztest {

namespace {

bool spawn_linux_program(std::initializer_list<std::string> arguments, bool wait) {
    using Spawn = LONG(CDECL*)(char* const*, int);
    // Looked up once per process, so a null result keeps every later call returning false.
    static const auto spawn = reinterpret_cast<Spawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
    if (!spawn) return false;
    std::vector<std::string> texts(arguments);
    std::vector<char*> argv;
    // argv points into texts, which must stay alive through the call, and the array is closed by a
    // null pointer.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // The second argument asks for a wait when it is 1, and only a zero return counts as success.
    return spawn(argv.data(), wait ? 1 : 0) == 0;
}

}  // namespace

// Through kernel32's export for it.
std::string unix_path(const std::string& windows_path) {
    using ToUnix = char*(CDECL*)(const wchar_t*);
    static const auto to_unix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!to_unix) return {};
    // The count includes the terminating zero because the input length is -1; for example, "C:\a"
    // gives 5, so wide holds the zero too.
    int length = MultiByteToWideChar(CP_ACP, 0, windows_path.c_str(), -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, windows_path.c_str(), -1, wide.data(), length);
    char* converted = to_unix(wide.c_str());
    if (!converted) return {};
    std::string result = converted;
    // The converted name comes from the process heap; it is copied into result before being freed
    // here.
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

bool run_linux_program(std::initializer_list<std::string> arguments) {
    return spawn_linux_program(arguments, true);
}

bool start_linux_program(std::initializer_list<std::string> arguments) {
    return spawn_linux_program(arguments, false);
}

bool make_unix_symlink(const std::string& target, const std::string& link) {
    const std::string from = unix_path(target);
    const std::string at = unix_path(link);
    if (from.empty() || at.empty()) return false;
    // ln succeeding is not enough: the link must also be visible through Windows at `link`.
    return run_linux_program({"/bin/ln", "-s", "--", from, at}) &&
           GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool remove_unix_symlink(const std::string& link) {
    const std::string at = unix_path(link);
    return !at.empty() && run_linux_program({"/bin/rm", "-f", "--", at});
}

}  // namespace qztest
