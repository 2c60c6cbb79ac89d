// The message queue: send is a direct call, post is delivered later on the
// window thread, from any thread, in order; WM_QUIT ends the loop; timers.
#include "pmtest_util.h"
#include "platform/system/prf.h"
#include "tests/lib/timerbarrier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

// Holds the message recording shared by the windowing tests and checks how messages travel. The
// Queue fixture creates an object window whose procedure, recordProc, appends each message to
// received and notes calls on a foreign thread. Tests send or post to it, pump the queue or run a
// message loop, and then look at the order and number of entries. Timer tests start a second timer
// as a measure of elapsed time, and a separate test writes and reads back a profile record.
std::vector<Received> received;

// Covers the messages of all windows since the last clear, whichever procedure recorded them.
int countReceived(ULONG msg)
{
    int n = 0;
    for (const Received &r : received)
        if (r.msg == msg) ++n;
    return n;
}

namespace {

// Set in SetUp to the thread that creates the window; recordProc compares itself with it. The
// received vector has no lock and depends on delivery staying on this one thread.
std::thread::id windowThread;
std::atomic<int> wrongThread{0};

// Answers WM_USER with twice its first parameter, which gives a sender a result to recognise: 21
// comes back as 42.
MRESULT recordProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (std::this_thread::get_id() != windowThread) ++wrongThread;
    received.push_back({hwnd, msg, mp1, mp2});
    if (msg == WM_USER) return MRFROMLONG(LONGFROMMP(mp1) * 2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Queue : public ::testing::Test {
  protected:
    void SetUp() override
    {
        received.clear();
        windowThread = std::this_thread::get_id();
        ASSERT_TRUE(WinRegisterClass(testHab, "QueueTest", recordProc, 0, 0));
        hwnd =
            WinCreateWindow(HWND_OBJECT, "QueueTest", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 7, nullptr, nullptr);
        ASSERT_NE(hwnd, 0u);
        // Creation has sent messages of its own. Dropping them lets the tests index received from
        // 0.
        received.clear();
    }
    void TearDown() override { WinDestroyWindow(hwnd); }
    HWND hwnd = 0;
};

TEST_F(Queue, SendCallsTheProcedureAtOnce)
{
    MRESULT r = WinSendMsg(hwnd, WM_USER, MPFROMLONG(21), 0);
    EXPECT_EQ(LONGFROMMR(r), 42u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, (ULONG)WM_USER);
}

TEST_F(Queue, PostIsDeliveredLaterInOrder)
{
    EXPECT_TRUE(WinPostMsg(hwnd, WM_USER + 1, MPFROMLONG(1), 0));
    EXPECT_TRUE(WinPostMsg(hwnd, WM_USER + 1, MPFROMLONG(2), 0));
    // Nothing has been pumped yet, so a post that called the procedure directly would show here.
    EXPECT_EQ(received.size(), 0u);
    pmtestProcessEvents();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(LONGFROMMP(received[0].mp1), 1u);
    EXPECT_EQ(LONGFROMMP(received[1].mp1), 2u);
}

// Four threads post 200 messages each, 800 in all, with the thread number in mp1 and a running
// number in mp2. Order is checked within each thread; how the threads interleave is left open.
TEST_F(Queue, PostFromOtherThreadsArrivesOnTheWindowThread)
{
    const int threads = 4, perThread = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([this, t] {
            for (int n = 0; n < perThread; ++n) WinPostMsg(hwnd, WM_USER + 2, MPFROMLONG(t), MPFROMLONG(n));
        });
    // Once joined, the threads have finished posting, so a single pump has the complete set to
    // deliver.
    for (auto &p : posters) p.join();
    pmtestProcessEvents();
    EXPECT_EQ(wrongThread.load(), 0);
    ASSERT_EQ(countReceived(WM_USER + 2), threads * perThread);
    std::vector<int> next(threads, 0);
    for (const Received &r : received) {
        int t = (int)LONGFROMMP(r.mp1);
        EXPECT_EQ((int)LONGFROMMP(r.mp2), next[t]) << "thread " << t;
        // Continues from the number received, so one lost message gives one failure: if 6 comes in
        // place of 5, the next expected is 7.
        next[t] = (int)LONGFROMMP(r.mp2) + 1;
    }
}

TEST_F(Queue, PostToAMissingWindowFails)
{
    EXPECT_FALSE(WinPostMsg((HWND)0x7FFFFFF0, WM_USER, 0, 0));
    HWND gone =
        WinCreateWindow(HWND_OBJECT, "QueueTest", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 8, nullptr, nullptr);
    // The message is still waiting when its window is destroyed.
    WinPostMsg(gone, WM_USER + 3, 0, 0);
    WinDestroyWindow(gone);
    received.clear();
    pmtestProcessEvents();
    EXPECT_EQ(countReceived(WM_USER + 3), 0); // dropped, not delivered to a dead window
}

TEST_F(Queue, CloseEndsTheMessageLoopAfterEarlierMessages)
{
    WinPostMsg(hwnd, WM_USER + 4, 0, 0);
    WinPostMsg(hwnd, WM_CLOSE, 0, 0); // the default procedure posts WM_QUIT
    // WinGetMsg returns FALSE for WM_QUIT but still fills in qmsg, which is why it can be examined
    // after the loop.
    QMSG qmsg;
    while (WinGetMsg(testHab, &qmsg, 0, 0, 0)) WinDispatchMsg(testHab, &qmsg);
    EXPECT_EQ(qmsg.msg, (ULONG)WM_QUIT);
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].msg, (ULONG)(WM_USER + 4));
    EXPECT_EQ(received[1].msg, (ULONG)WM_CLOSE);
}

TEST_F(Queue, TimerTicksUntilStopped)
{
    ASSERT_EQ(WinStartTimer(testHab, hwnd, 0x7FFE, 5), 0x7FFEu);
    // Waits for two ticks, giving up after 200 rounds of at least 5 ms, about a second.
    for (int i = 0; i < 200 && countReceived(WM_TIMER) < 2; ++i) {
        pmtestProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(countReceived(WM_TIMER), 2);
    for (const Received &r : received)
        if (r.msg == WM_TIMER) {
            EXPECT_EQ(SHORT1FROMMP(r.mp1), 0x7FFE);
        }
    EXPECT_TRUE(WinStopTimer(testHab, hwnd, 0x7FFE));
    // Cleared after the stop, so a tick counted below was delivered after it.
    received.clear();
    // A timer of the same interval, started after the stop, ticks twice: the
    // stopped one would have ticked before it.
    ASSERT_TRUE(awaitTimerTicks(testHab, 5, 2)) << "the barrier timer did not tick";
    EXPECT_EQ(countReceived(WM_TIMER), 0) << "the stopped timer ticked";
    // The timer no longer exists, so stopping it a second time fails.
    EXPECT_FALSE(WinStopTimer(testHab, hwnd, 0x7FFE));
}

TEST(Profile, SettingsRecordRoundTripsThroughTheUserProfile)
{
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velk-pm-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    unsigned char record[116];
    // Gives 116 different bytes, wrapping at 256: index 0 is 3, 36 is 255 and 37 is 6. A shifted
    // or truncated record therefore cannot compare equal.
    for (int i = 0; i < 116; ++i) record[i] = (unsigned char)(i * 7 + 3);
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Velk", "Options", record, sizeof record));
    unsigned char back[116] = {};
    // Goes in as the room in the buffer and comes back as the number of bytes read.
    ULONG size = sizeof back;
    ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Velk", "Options", back, &size));
    EXPECT_EQ(size, 116u);
    EXPECT_EQ(std::memcmp(record, back, sizeof record), 0);
    // Later tests in this process must not write their profile into it.
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

TEST_F(Queue, DestroyedWindowGetsNoMoreTimerTicks)
{
    // Has the same class as the fixture's window, so its ticks would land in received too, under
    // its own handle.
    HWND other =
        WinCreateWindow(HWND_OBJECT, "QueueTest", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 9, nullptr, nullptr);
    WinStartTimer(testHab, other, 1, 1);
    WinDestroyWindow(other);
    received.clear();
    // A timer of the same interval on another window, started after the
    // destruction, ticks twice: the ended one would have ticked before it.
    ASSERT_TRUE(awaitTimerTicks(testHab, 1, 2)) << "the barrier timer did not tick";
    for (const Received &r : received) EXPECT_NE(r.hwnd, other);
    // The timer ended with the window: there is nothing left to stop.
    EXPECT_FALSE(WinStopTimer(testHab, other, 1));
}

} // namespace
