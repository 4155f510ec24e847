// A program that hands the raw registry writer the root number of its command line, to see
// the program stop on a number outside the table.
#include "registrations.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "raw-root" && argc > 2) {
        qz::write_registry_value_raw(std::atoi(argv[2]), "Software\\qZTest\\raw-root", "v",
                                     qz::text_bytes("x"));
        return 3;  // reached only when the writer returns
    }
    return 100;
}
