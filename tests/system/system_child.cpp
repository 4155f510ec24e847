// A program built from the system layer, for what only a program of its own can show: the
// tests copy it into a folder of their choice, with planted programs beside it, and start it
// in a current folder of their choice.
//   private-folder <file>   appends what private_folder gives at its first and second call
//   line                    runs the command line in QZ_COMMAND and waits for its end
//   processor-line          the same for the command processor's line of QZ_COMMAND
// Ends with 0 when it did its part, 1 when a run could not be started.
#include "append_line.h"
#include "system_operations.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "private-folder" && argc > 2) {
        qztest::append_line(argv[2], qz::private_folder());
        qztest::append_line(argv[2], qz::private_folder());
        return 0;
    }
    const char* command = std::getenv("QZ_COMMAND");
    if (mode == "line" && command) return qz::run_command_line(command, true, qz::ShowMode::Hidden) ? 0 : 1;
    if (mode == "processor-line" && command) {
        return qz::run_command_line(qz::command_processor_line(command), true, qz::ShowMode::Hidden) ? 0 : 1;
    }
    return 100;
}
