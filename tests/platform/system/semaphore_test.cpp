// Event semaphores and threads.
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/system/dos.h"
#include "tests/lib/lockwait.h"

namespace {

// One semaphore goes through every step here, so their order matters. It is created reset, so both
// waits run out of time, and it stays posted through the waits that follow the first post until
// the explicit reset.
TEST(EventSemaphore, PostResetAndWaitWithoutTimeLimit)
{
    HEV event = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, FALSE), (APIRET)NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(event, SEM_IMMEDIATE_RETURN), (APIRET)ERROR_TIMEOUT);
    EXPECT_EQ(DosWaitEventSem(event, 20), (APIRET)ERROR_TIMEOUT);
    EXPECT_EQ(DosPostEventSem(event), (APIRET)NO_ERROR);
    // Posting a posted semaphore is reported as an error yet still counted, which is why the reset
    // below gives back 2 posts and the one after it 0.
    EXPECT_EQ(DosPostEventSem(event), (APIRET)ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosWaitEventSem(event, SEM_IMMEDIATE_RETURN), (APIRET)NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(event, SEM_INDEFINITE_WAIT), (APIRET)NO_ERROR); // stays posted
    ULONG posts = 0;
    EXPECT_EQ(DosResetEventSem(event, &posts), (APIRET)NO_ERROR);
    EXPECT_EQ(posts, 2u);
    EXPECT_EQ(DosResetEventSem(event, &posts), (APIRET)ERROR_ALREADY_RESET);
    EXPECT_EQ(posts, 0u);
    EXPECT_EQ(DosCloseEventSem(event), (APIRET)NO_ERROR);
}

// The semaphore starts out posted, so a wait of 0 succeeds at once. It has to be reset before the
// waiter starts, or the indefinite wait would return without blocking.
TEST(EventSemaphore, CreatedPostedAndWokenFromAnotherThread)
{
    HEV event = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, TRUE), (APIRET)NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(event, 0), (APIRET)NO_ERROR);
    DosResetEventSem(event, nullptr);
    std::atomic<bool> woken{false};
    std::atomic<pid_t> waiterId{0};
    std::thread waiter([&] {
        // Stored before the wait begins, so the main thread's loop ends as soon as there is an id
        // to watch.
        waiterId = threadId();
        EXPECT_EQ(DosWaitEventSem(event, SEM_INDEFINITE_WAIT), (APIRET)NO_ERROR);
        woken = true;
    });
    // The waiter sleeps in the wait until the post (or, wrongly, returns).
    while (!waiterId) std::this_thread::yield();
    EXPECT_TRUE(awaitBlocked(waiterId, 0, woken)) << "the wait did not block";
    EXPECT_FALSE(woken.load());
    DosPostEventSem(event);
    waiter.join();
    EXPECT_TRUE(woken.load());
    // A timed wait ends early when the post comes.
    DosResetEventSem(event, nullptr);
    // The post may come before or after the wait begins. Both orders give NO_ERROR, because a post
    // stays until it is reset.
    std::thread poster([&] { DosPostEventSem(event); });
    EXPECT_EQ(DosWaitEventSem(event, 60000), (APIRET)NO_ERROR);
    poster.join();
    DosCloseEventSem(event);
}

std::atomic<ULONG> threadSaw{0};
void threadBody(ULONG parameter)
{
    threadSaw = parameter;
}

TEST(Threads, RunTheirFunctionWithTheParameterAndCanBeWaitedFor)
{
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, threadBody, 4711, CREATE_READY, 32000), (APIRET)NO_ERROR);
    EXPECT_NE(tid, 0u);
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), (APIRET)NO_ERROR);
    EXPECT_EQ(threadSaw.load(), 4711u);
    // `tid` still holds the id of the thread already waited for.
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), (APIRET)ERROR_INVALID_PARAMETER); // once only
    for (int i = 0; i < 200; i++) {                                             // slots are given back
        // Each thread is waited for before the next is created, so the loop has one running at a
        // time.
        ASSERT_EQ(DosCreateThread(&tid, threadBody, (ULONG)i, 0, 0), (APIRET)NO_ERROR);
        ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), (APIRET)NO_ERROR);
    }
}

} // namespace
