// Work handed to a window's thread (window_thread.h), with windows of the test's own. The
// window's own procedure is kept and called for every other message, exactly once.
#include "test_handles.h"
#include "window_thread.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace qztest;

namespace {

constexpr UINT CountedMessage = WM_USER + 7;

// A window whose own procedure counts the messages it gets: CountedMessage, and its last
// message WM_NCDESTROY.
struct Counts {
    int counted = 0;
    int destroyed = 0;
};
Counts* counts = nullptr;

LRESULT CALLBACK counting_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (counts && message == CountedMessage) ++counts->counted;
    if (counts && message == WM_NCDESTROY) ++counts->destroyed;
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_counting_window() {
    static const ATOM window_class = [] {
        WNDCLASSA description{};
        description.lpfnWndProc = counting_procedure;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = "qzTestWorkWindow";
        return RegisterClassA(&description);
    }();
    if (!window_class) return nullptr;
    return CreateWindowA("qzTestWorkWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// Work on a thread of its own, started at once, while this thread takes the messages sent to
// its windows (the other thread's hand-overs among them) until that thread has ended.
class OtherThread {
public:
    explicit OtherThread(std::function<void()> work)
        : work_(std::move(work)), thread_(CreateThread(nullptr, 0, &OtherThread::run, this, 0, nullptr)) {}
    ~OtherThread() { take_messages_until_ended(); }
    OtherThread(const OtherThread&) = delete;
    OtherThread& operator=(const OtherThread&) = delete;

    bool started() const { return static_cast<bool>(thread_); }
    // False when the other thread did not end within the long wait.
    bool take_messages_until_ended() {
        if (!thread_) return true;
        HANDLE waited = thread_.get();
        for (;;) {
            const DWORD woken = MsgWaitForMultipleObjects(1, &waited, FALSE, LongWait, QS_ALLINPUT);
            if (woken == WAIT_OBJECT_0) break;
            if (woken != WAIT_OBJECT_0 + 1) return false;
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        }
        thread_.reset();
        return true;
    }

private:
    static DWORD WINAPI run(void* self) {
        static_cast<OtherThread*>(self)->work_();
        return 0;
    }
    std::function<void()> work_;
    qz::UniqueHandle thread_;
};

TEST(RunOnWindowThread, WorkFromAnotherThreadRunsOnTheWindowsThreadBeforeTheCallReturns) {
    Counts counted;
    counts = &counted;
    OwnWindow window(make_counting_window());
    ASSERT_TRUE(window);
    qz::take_work_for_window_thread(window.get());

    DWORD ran_on = 0;
    bool ran_before_return = false;
    OtherThread worker([&] {
        qz::run_on_window_thread(window.get(), [&] { ran_on = GetCurrentThreadId(); });
        ran_before_return = ran_on != 0;
    });
    ASSERT_TRUE(worker.started());
    ASSERT_TRUE(worker.take_messages_until_ended());
    EXPECT_EQ(ran_on, GetCurrentThreadId());
    EXPECT_TRUE(ran_before_return);

    // On the window's own thread it runs at once.
    DWORD here = 0;
    qz::run_on_window_thread(window.get(), [&] { here = GetCurrentThreadId(); });
    EXPECT_EQ(here, GetCurrentThreadId());
    // The window's own procedure still gets its messages.
    SendMessageA(window.get(), CountedMessage, 0, 0);
    EXPECT_EQ(counted.counted, 1);
    window.reset();
    EXPECT_EQ(counted.destroyed, 1);
    counts = nullptr;
}

TEST(RunOnWindowThread, TakingTwiceChangesNothing) {
    Counts counted;
    counts = &counted;
    OwnWindow window(make_counting_window());
    ASSERT_TRUE(window);
    const LONG_PTR own = GetWindowLongPtrA(window.get(), GWLP_WNDPROC);
    qz::take_work_for_window_thread(window.get());
    const LONG_PTR taking = GetWindowLongPtrA(window.get(), GWLP_WNDPROC);
    EXPECT_NE(taking, own);
    qz::take_work_for_window_thread(window.get());
    EXPECT_EQ(GetWindowLongPtrA(window.get(), GWLP_WNDPROC), taking);

    int runs = 0;
    OtherThread worker([&] { qz::run_on_window_thread(window.get(), [&] { ++runs; }); });
    ASSERT_TRUE(worker.take_messages_until_ended());
    EXPECT_EQ(runs, 1);
    SendMessageA(window.get(), CountedMessage, 0, 0);
    EXPECT_EQ(counted.counted, 1) << "each message reaches the window's own procedure once";
    window.reset();
    EXPECT_EQ(counted.destroyed, 1);
    counts = nullptr;
}

TEST(RunOnWindowThread, AfterTheWindowIsDestroyedNothingRuns) {
    OwnWindow window(make_counting_window());
    ASSERT_TRUE(window);
    qz::take_work_for_window_thread(window.get());
    const HWND gone = window.get();
    window.reset();
    std::atomic<int> runs{0};
    OtherThread late([&] { qz::run_on_window_thread(gone, [&] { ++runs; }); });
    ASSERT_TRUE(late.take_messages_until_ended());
    EXPECT_EQ(runs, 0);

    // Handed over while the window still stands, taken by its thread only after the window
    // has gone: the call returns, and nothing runs.
    window.reset(make_counting_window());
    ASSERT_TRUE(window);
    qz::take_work_for_window_thread(window.get());
    const HWND going = window.get();
    std::atomic<bool> returned{false};
    OtherThread waiting([&] {
        qz::run_on_window_thread(going, [&] { ++runs; });
        returned = true;
    });
    ASSERT_TRUE(waiting.started());
    // The sent work waits in this thread's queue (a lasting state: nothing here takes it).
    ASSERT_TRUE(eventually([] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }));
    window.reset();
    ASSERT_TRUE(waiting.take_messages_until_ended()) << "the handing thread did not return";
    EXPECT_TRUE(returned);
    EXPECT_EQ(runs, 0);
}

}  // namespace
