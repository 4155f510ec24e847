// A program of the build copied into a folder of its own and started in another current
// folder, with programs planted on the way: the two places that Windows searches, in that
// order, before the system folder for a program named without its folder. A copy of the mixer
// stand-in planted under a system program's name records each start in its own folder
// (qzmixer-commands.log). (The build's own folder is shared with every other test, which
// start cmd by name: nothing is planted there.)
#pragma once

#include "wine_test_support.h"

#include <string>

namespace qztest {

class PlantedPrograms {
public:
    // Copies the build's `program` (a file name) into the program folder.
    explicit PlantedPrograms(const std::string& program);
    PlantedPrograms(const PlantedPrograms&) = delete;
    PlantedPrograms& operator=(const PlantedPrograms&) = delete;

    bool ready() const { return copied_; }
    const std::string& program_folder() const { return program_folder_; }
    const std::string& current_folder() const { return current_folder_; }
    // A path in the scratch folder that holds both.
    std::string file(const std::string& name) const { return root_.file(name); }

    // A copy of the mixer stand-in at `folder`\`name`.
    static bool plant(const std::string& folder, const std::string& name);
    // What the planted programs in `folder` recorded: one command line per start.
    static std::string record(const std::string& folder);

    // Runs the copied program with `arguments`, and QZ_COMMAND = `command` in its environment,
    // in the current folder; waits for its end and gives its exit code, or -1000.
    long run(const std::string& arguments, const std::string& command = "") const;

private:
    ScratchFolder root_{"planted 程序"};
    std::string program_folder_ = root_.file("程序 folder");
    std::string current_folder_ = root_.file("current 目录");
    std::string program_;
    bool copied_ = false;
};

}  // namespace qztest
