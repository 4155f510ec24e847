// A recording stand-in for the command processor, for the end-to-end tests. A test copies it
// as "cmd.exe" next to a copy of the installer: a program's own folder is the first place
// where CreateProcess looks for "cmd", so every "cmd /c ..." that the installer runs starts
// this program instead of the real one.
//
// It appends its command line exactly as received (GBK bytes) and CR LF to "cmd-commands.log"
// in its own folder, then does what Windows' command processor does with it. The text after
// /c is first treated by cmd's documented quote rule (cmd /?): the quotes stay only when
// there are exactly two, nothing of &<>()@^| and at least one blank between them, and the
// text between them names a program; otherwise the first and the last quote go. Then:
//   the command's first word names an existing file that is no program (a document)
//                         when the test holds the stand-ins (stand_in_hold.h), waits for it
//                         first; then opens the document through its file type's
//                         association (ShellExecuteA, default verb, normal window) and ends
//                         with 0 (1 when the shell refused). Wine's own cmd does not open
//                         documents, so this is done here.
//   anything else         runs the real command processor of the system folder with the same
//                         arguments, waits for it and ends with its exit code. (A document's
//                         path that lost its quotes breaks at its first blank there and
//                         opens nothing, as on Windows.)
#include "append_line.h"
#include "stand_in_hold.h"
#include "win32_handles.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

using qztest::append_line;

std::string own_folder() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, length);
    return text.substr(0, text.find_last_of('\\') + 1);
}

// The command line without the program's own name (quoted or not) and the blanks after it.
std::string arguments_of(const std::string& line) {
    std::size_t at = 0;
    if (!line.empty() && line[0] == '"') {
        at = line.find('"', 1);
        at = at == std::string::npos ? line.size() : at + 1;
    } else {
        at = line.find_first_of(" \t");
        if (at == std::string::npos) at = line.size();
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return line.substr(at);
}

bool is_program(const std::string& path) {
    std::size_t dot = path.find_last_of('.');
    std::size_t slash = path.find_last_of('\\');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
    std::string extension = path.substr(dot + 1);
    for (const char* program : {"exe", "com", "bat", "cmd"}) {
        if (lstrcmpiA(extension.c_str(), program) == 0) return true;
    }
    return false;
}

bool names_existing_file(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The command that cmd runs for "/c <rest>", after its quote rule.
std::string command_after_quote_rule(const std::string& rest) {
    std::size_t first = rest.find('"');
    std::size_t second = first == std::string::npos ? first : rest.find('"', first + 1);
    if (second != std::string::npos && rest.find('"', second + 1) == std::string::npos) {
        std::string between = rest.substr(first + 1, second - first - 1);
        if (between.find_first_of("&<>()@^|") == std::string::npos &&
            between.find_first_of(" \t") != std::string::npos && is_program(between) &&
            names_existing_file(between)) {
            return rest;
        }
    }
    if (rest.empty() || rest.front() != '"') return rest;
    std::size_t last = rest.find_last_of('"');
    return rest.substr(1, last - 1) + (last == 0 ? std::string() : rest.substr(last + 1));
}

// The command's first word: quoted, or up to the first blank.
std::string first_word(const std::string& command) {
    if (!command.empty() && command.front() == '"') {
        std::size_t end = command.find('"', 1);
        return command.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    return command.substr(0, command.find_first_of(" \t"));
}

// The document that "/c ..." opens, or empty when the arguments do anything else.
std::string document_of(const std::string& arguments) {
    if (arguments.size() < 4 || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE,
                                               arguments.c_str(), 3, "/c ", 3) != CSTR_EQUAL) {
        return std::string();
    }
    std::string word = first_word(command_after_quote_rule(arguments.substr(3)));
    if (is_program(word) || !names_existing_file(word)) return std::string();
    return word;
}

int run_real_command_processor(const std::string& arguments) {
    char system_folder[MAX_PATH] = {};
    GetSystemDirectoryA(system_folder, MAX_PATH);
    std::string program = std::string(system_folder) + "\\cmd.exe";
    std::string line = "cmd " + arguments;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return 9009;
    }
    qz::UniqueHandle thread(process.hThread);
    qz::UniqueHandle started(process.hProcess);
    WaitForSingleObject(started.get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(started.get(), &code);
    return static_cast<int>(code);
}

}  // namespace

int main() {
    std::string line = GetCommandLineA();
    append_line(own_folder() + "cmd-commands.log", line);
    std::string arguments = arguments_of(line);
    std::string document = document_of(arguments);
    if (!document.empty()) {
        qztest::wait_while_held();
        HINSTANCE result = ShellExecuteA(nullptr, nullptr, document.c_str(), nullptr, nullptr,
                                         SW_SHOWNORMAL);
        return reinterpret_cast<INT_PTR>(result) > 32 ? 0 : 1;
    }
    return run_real_command_processor(arguments);
}
