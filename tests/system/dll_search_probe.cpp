// A program that loads a DLL by its bare name, as a program or a system library does, and
// writes down where the DLL came from (dll_search_test.cpp):
//   qz_dll_search_probe started <dll name> <record file>   starts as the installer does first
//   qz_dll_search_probe plain <dll name> <record file>     leaves the search as Windows sets it
// The record holds the loaded DLL's path, or "not loaded, error <n>". Ends with 0 when it wrote
// the record, 2 for a wrong command line.
#include "append_line.h"
#include "program_lifecycle.h"

#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string mode = argv[1];
    if (mode != "started" && mode != "plain") return 2;
    if (mode == "started") qz::start_program();
    std::string where;
    if (HMODULE library = LoadLibraryA(argv[2])) {
        char path[MAX_PATH * 2] = {};
        where.assign(path, GetModuleFileNameA(library, path, sizeof(path)));
        FreeLibrary(library);
    } else {
        where = "not loaded, error " + std::to_string(GetLastError());
    }
    if (mode == "started") qz::finish_program();
    qztest::append_line(argv[3], where);
    return 0;
}
