// How Windows' command processor reads "cmd [switches] /c <command>": the end-to-end tests see
// the installer's command lines, and judge by this what cmd would run for them and whether it
// would run the user's AutoRun command first (Wine's cmd has none, so that is judged here
// rather than seen).
#pragma once

#include <string>
#include <vector>

namespace e2e {

// The command that cmd runs for "/c <rest>", after its documented quote rule (cmd /?): the
// quotes stay only when there are exactly two, nothing of &<>()@^| and at least one blank
// between them, and the text between them names an existing program; otherwise the first and
// the last quote go.
std::string command_after_quote_rule(const std::string& rest);

// The command that the command line "<program> [switches] /c <rest>" (the program's name quoted
// or not) runs, after the quote rule; empty when the line has no "/c" after the program and
// its switches.
std::string command_run_by(const std::string& command_line);

// The switches before "/c" in such a line ("/d", ...), in order, as written.
std::vector<std::string> command_processor_switches(const std::string& command_line);

// The program's name of a command line (quoted, or up to the first blank), without quotes.
std::string first_word(const std::string& command);

}  // namespace e2e
