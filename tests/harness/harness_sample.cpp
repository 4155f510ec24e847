// qz_harness_sample.exe: a test program that ends in each of the ways a test program can end
// under Wine, for the test of the test harness itself (harness_test.sh), which picks one way
// with --gtest_filter and puts the test Sample.Passes after it. Run without a filter, it ends
// at its first test.
//
// Each test first appends its name to the file named by QZ_SAMPLE_RECORD, so that the harness
// test sees how far the program got: the test after an early end never runs.
#include "append_line.h"
#include "wine_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace qztest;

namespace {

std::string record_file() {
    const char* record = std::getenv("QZ_SAMPLE_RECORD");
    return record ? record : "";
}

void record_start() {
    ASSERT_NE(record_file(), "") << "QZ_SAMPLE_RECORD names no record file";
    append_line(record_file(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A null pointer that the compiler cannot see as one: a read through a known null pointer
// would be compiled into a trap instruction instead of the read.
int* volatile nowhere = nullptr;

// Each call keeps a frame of its own on the stack (the sum uses the frame after the call
// returns, so the call cannot become a jump), and the end depends on a value that the compiler
// cannot know. The frame stays below a page: a bigger one is probed page by page, which under
// emulated 32-bit Wine can end the process without Wine's report of the overflow.
volatile int deepest = -1;
__attribute__((noinline)) int go_deeper(int depth) {
    volatile char frame[256];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    if (depth == deepest) return 0;
    return go_deeper(depth + 1) + frame[depth % sizeof(frame)];
}

TEST(Sample, EndsTheProcessEarly) {
    record_start();
    // A process ended with 0 from inside a test, as a call into code that ends the program
    // would do: no test after this one runs.
    ExitProcess(0);
}

TEST(Sample, ReadsThroughANullPointer) {
    record_start();
    EXPECT_EQ(*nowhere, 0);
}

TEST(Sample, OverflowsItsStack) {
    record_start();
    EXPECT_EQ(go_deeper(0), 0);
}

TEST(Sample, StartsAChildThatCrashes) {
    record_start();
    // The child runs this program's null pointer read. It passes on this side: the child's
    // crash is seen only in Wine's message on the standard error that the child shares.
    // Wine's debugger reports the crash before the child ends, which can take tens of
    // seconds under emulation.
    const long code = run_and_wait(quoted_program("qz_harness_sample.exe") + " --gtest_filter=Sample.ReadsThroughANullPointer",
                                   5 * LongWait);
    EXPECT_NE(code, -1000) << "the child did not start or did not end";
    EXPECT_NE(code, 0) << "the child ended normally";
}

// Always last: the harness test's evidence that the program got this far.
TEST(Sample, Passes) {
    record_start();
    const std::string record = read_text_file(record_file());
    EXPECT_TRUE(record.ends_with("Passes\r\n")) << record;
}

}  // namespace
