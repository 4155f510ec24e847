// qz_pci_fixture.exe: test machines for scripts.
//   qz_pci_fixture add <card>...      writes the named cards (see list)
//   qz_pci_fixture remove <card>...   removes them again
//   qz_pci_fixture remove-all         removes every device this fixture wrote
//   qz_pci_fixture list               prints the card names and their instance identifiers
//   qz_pci_fixture description <card> prints the card's description as stored now
// Exit code 0 when everything asked was done, 1 otherwise, 2 for a wrong command line.
#include "exit_code_note.h"
#include "pci_fixture.h"

#include <cstdio>
#include <string>

using namespace qztest;

namespace {

int run(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string command = argv[1];
    if (command == "remove-all" && argc == 2) {
        remove_all_pci_devices();
        return 0;
    }
    if (command == "list" && argc == 2) {
        for (const NamedCard& card : pci_cards()) std::printf("%s %s\n", card.name, card.device.instance_id.c_str());
        return 0;
    }
    if (argc < 3) return 2;
    if (command != "add" && command != "remove" && command != "description") return 2;
    int result = 0;
    for (int i = 2; i < argc; ++i) {
        const PciDevice* card = pci_card(argv[i]);
        if (!card) {
            std::fprintf(stderr, "unknown card: %s\n", argv[i]);
            result = 1;
        } else if (command == "add") {
            if (!add_pci_device(*card)) result = 1;
        } else if (command == "remove") {
            if (!remove_pci_device(card->instance_id)) result = 1;
        } else {
            std::printf("%s\n", pci_device_description(card->instance_id).c_str());
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const ExitCodeNote note;
    return note.ended_with(run(argc, argv));
}
