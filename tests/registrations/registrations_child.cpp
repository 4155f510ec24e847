// A program built from the registrations, for what only a program of its own can show.
//   raw-root <number>   hands the raw registry writer that root number, to see the program
//                       stop on a number outside the table (ends with 3 when it returns)
//   asio <x86> <x64>    registers the two ASIO libraries (the tests copy the program into a
//                       folder of their choice, with planted programs beside it)
//   line                runs the command line in QZ_COMMAND and waits for its end (0 when
//                       it started)
#include "registrations.h"
#include "system_operations.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "raw-root" && argc > 2) {
        qz::write_registry_value_raw(std::atoi(argv[2]), "Software\\qZTest\\raw-root", "v",
                                     qz::text_bytes("x"));
        return 3;  // reached only when the writer returns
    }
    if (mode == "asio" && argc > 3) {
        qz::register_asio_dlls(argv[2], argv[3]);
        return 0;
    }
    const char* command = std::getenv("QZ_COMMAND");
    if (mode == "line" && command) return qz::run_command_line(command, true, qz::ShowMode::Hidden) ? 0 : 1;
    return 100;
}
