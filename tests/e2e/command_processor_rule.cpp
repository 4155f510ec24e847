/*
 * Reads a command processor command line in the way cmd does it: it drops the program's own name,
 * takes the /-switches that come before "/c", and applies cmd's quote rule to the text after it.
 * command_run_by and command_processor_switches both go through arguments_of and command_start;
 * first_word then splits off the command's first word.
 */
#include "command_processor_rule.h"

#include <windows.h>

namespace e2e {

namespace {

bool is_program(const std::string& path) {
    std::size_t dot = path.find_last_of('.');
    std::size_t slash = path.find_last_of('\\');
    // A path with no extension, or whose only dot is in a folder name such as C:\a.b\run, counts
    // as a program.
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

bool is_switch(const std::string& word, const char* name) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, word.c_str(), -1, name, -1) == CSTR_EQUAL;
}

// The words of the arguments up to "/c" (the switches), and where the command after "/c " starts;
// npos when there is no "/c".
std::size_t command_start(const std::string& arguments, std::vector<std::string>* switches) {
    std::size_t at = 0;
    while (at < arguments.size()) {
        std::size_t end = arguments.find_first_of(" \t", at);
        if (end == std::string::npos) end = arguments.size();
        const std::string word = arguments.substr(at, end - at);
        // Any word before "/c" that is not a switch means there is no command, so it returns npos.
        if (word.empty() || word[0] != '/') return std::string::npos;
        // The match ignores case, so "/C" works, but "/cdir" is taken as a switch of its own. When
        // "/c" is the last word, this returns the size, which command_run_by treats as no command.
        if (is_switch(word, "/c")) return end < arguments.size() ? end + 1 : end;
        if (switches) switches->push_back(word);
        // Blanks at the end give npos here, which ends the loop and returns npos.
        at = arguments.find_first_not_of(" \t", end);
    }
    return std::string::npos;
}

}  // namespace

std::string command_after_quote_rule(const std::string& rest) {
    std::size_t first = rest.find('"');
    std::size_t second = first == std::string::npos ? first : rest.find('"', first + 1);
    // Only exactly two quotes can be kept, and only when the quoted text has a blank, none of
    // &<>()@^|, and names an existing program file.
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
    // "\"a.txt\"" becomes a.txt. With a single leading quote, as in "\"abc", last is 0, so last -
    // 1 wraps to npos and the result is abc.
    return rest.substr(1, last - 1) + (last == 0 ? std::string() : rest.substr(last + 1));
}

std::string command_run_by(const std::string& command_line) {
    const std::string arguments = arguments_of(command_line);
    const std::size_t start = command_start(arguments, nullptr);
    if (start == std::string::npos || start >= arguments.size()) return std::string();
    return command_after_quote_rule(arguments.substr(start));
}

std::vector<std::string> command_processor_switches(const std::string& command_line) {
    std::vector<std::string> switches;
    // A line with no "/c" reports no switches, even when it has words that start with "/".
    if (command_start(arguments_of(command_line), &switches) == std::string::npos) switches.clear();
    return switches;
}

std::string first_word(const std::string& command) {
    if (!command.empty() && command.front() == '"') {
        std::size_t end = command.find('"', 1);
        return command.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    return command.substr(0, command.find_first_of(" \t"));
}

}  // namespace e2e
