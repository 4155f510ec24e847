#include "planted_programs.h"

namespace qztest {

PlantedPrograms::PlantedPrograms(const std::string& program) : program_(program_folder_ + "\\" + program) {
    // The && chain stops at the first failure, so copied_ is false when either folder already
    // exists or cannot be made, or when the copy fails.
    copied_ = CreateDirectoryA(program_folder_.c_str(), nullptr) && CreateDirectoryA(current_folder_.c_str(), nullptr) &&
              CopyFileA(built_program(program).c_str(), program_.c_str(), FALSE);
}

bool PlantedPrograms::plant(const std::string& folder, const std::string& name) {
    return CopyFileA(built_program("qzmixer.exe").c_str(), (folder + "\\" + name).c_str(), FALSE) != FALSE;
}

std::string PlantedPrograms::record(const std::string& folder) {
    return read_text_file(folder + "\\qzmixer-commands.log");
}

long PlantedPrograms::run(const std::string& arguments, const std::string& command) const {
    ChangedVariable given("QZ_COMMAND", command);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    // The program path is quoted because both folder names contain spaces; the arguments are
    // appended as given.
    std::string line = "\"" + program_ + "\" " + arguments;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, current_folder_.c_str(), &startup,
                        &started)) {
        return -1000;
    }
    qz::UniqueHandle process(started.hProcess);
    qz::UniqueHandle thread(started.hThread);
    if (WaitForSingleObject(process.get(), LongWait) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        return -1000;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<long>(code);
}

}  // namespace qztest
