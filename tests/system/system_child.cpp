// A program built from the system layer, for what only a program of its own can show: the
// tests copy it into a folder of their choice, with planted programs beside it, and start it
// in a current folder of their choice.
//   private-folder <file>   appends what private_folder gives at its first and second call
//   private-folder-ends <file>
//                           appends: the private folder, with a file written into it and a
//                           second one held open; what remove_private_folder gives ("removed"
//                           or "left"); the next private folder, with a file in it; what
//                           close_private_folder gives; what private_folder gives after that;
//                           whether a file could still be written ("written" or "refused")
//   line                    runs the command line in QZ_COMMAND and waits for its end
//   processor-line          the same for the command processor's line of QZ_COMMAND
// Ends with 0 when it did its part, 1 when a run could not be started.
#include "append_line.h"
#include "private_folder.h"
#include "system_operations.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void write_file(const std::string& path) {
    qz::UniqueHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "private-folder" && argc > 2) {
        qztest::append_line(argv[2], qz::private_folder());
        qztest::append_line(argv[2], qz::private_folder());
        return 0;
    }
    if (mode == "private-folder-ends" && argc > 2) {
        const std::uint8_t byte[] = {1};
        const std::string written = qz::write_private_file("written.txt", {qz::ByteBlock(byte)}).path;
        const std::string first = written.substr(0, written.size() - std::string("written.txt").size());
        qztest::append_line(argv[2], first);
        // Held without sharing, as a program still running from the folder holds its file.
        qz::UniqueHandle held(CreateFileA((first + "held.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        qztest::append_line(argv[2], qz::remove_private_folder() ? "removed" : "left");
        const std::string second = qz::private_folder();
        qztest::append_line(argv[2], second);
        write_file(second + "written.txt");
        qztest::append_line(argv[2], qz::close_private_folder() ? "removed" : "left");
        qztest::append_line(argv[2], qz::private_folder());
        qztest::append_line(argv[2], qz::write_private_file("late.txt", {qz::ByteBlock(byte)}) ? "written" : "refused");
        return held ? 0 : 1;
    }
    const char* command = std::getenv("QZ_COMMAND");
    if (mode == "line" && command) return qz::run_command_line(command, true, qz::ShowMode::Hidden) ? 0 : 1;
    if (mode == "processor-line" && command) {
        return qz::run_command_line(qz::command_processor_line(command), true, qz::ShowMode::Hidden) ? 0 : 1;
    }
    return 100;
}
