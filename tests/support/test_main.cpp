// The tests' main: Google Test's own, plus the note of how the run ended (exit_code_note.h).
#include "exit_code_note.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const qztest::ExitCodeNote note;
    testing::InitGoogleTest(&argc, argv);
    return note.ended_with(RUN_ALL_TESTS());
}
