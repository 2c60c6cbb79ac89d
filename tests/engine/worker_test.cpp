// The worker protocol: requests, reports with request numbers, abandoned
// runs, remembered stages and the end of the thread.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "engine/columns.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "invariants.h"
#include "platform/system/dos.h"
#include "testkit.h"

namespace {

struct Report {
    ULONG message, request;
};

// What the worker posted, as the window's queue would hold it.
std::mutex reportLock;
std::condition_variable reportArrived;
std::vector<Report> reports;

// When set, called (once) on the worker thread with the first report.
void (*onNextReport)();

void recordReport(ULONG message, ULONG request)
{
    void (*action)() = onNextReport;
    onNextReport = nullptr;
    {
        std::lock_guard<std::mutex> guard(reportLock);
        reports.push_back({message, request});
        reportArrived.notify_all();
    }
    if (action != nullptr) action();
}

// Called at every check of a run on the worker thread.
int checksSeen;
int requestAtCheck; // make a request at this check (0: never)
USHORT requestStage;
BOOL requestRaiseOnly;
void (*beforeRequest)();
void checkHook()
{
    checksSeen++;
    if (checksSeen == requestAtCheck) {
        if (beforeRequest != nullptr) beforeRequest();
        if (requestStage != 0) requestComparison(requestStage, requestRaiseOnly);
    }
}

// Checks in a run: two while loading, seven while matching.
const int LOAD_CHECKS = 2, MATCH_CHECKS = 7;

class WorkerTest : public EngineTest {
  protected:
    TempDir dir;
    TID worker = 0;

    void SetUp() override
    {
        EngineTest::SetUp();
        reports.clear();
        checksSeen = 0;
        requestAtCheck = 0;
        requestRaiseOnly = TRUE;
        beforeRequest = nullptr;
        onNextReport = nullptr;
        ASSERT_EQ(DosCreateEventSem(nullptr, &compareEvent, 0, FALSE), (APIRET)NO_ERROR);
        compareReport = recordReport;
        compareCheckHook = checkHook;
        compareStage = STAGE_LOAD;
        compareRequest = 0;
        compareRunRequest = 0;
        compareRequestHook = nullptr;
    }
    void TearDown() override
    {
        if (worker != 0) quit();
        compareCheckHook = nullptr;
        compareRequestHook = nullptr;
        DosCloseEventSem(compareEvent);
        compareEvent = 0;
        EngineTest::TearDown();
    }
    void start()
    {
        ASSERT_EQ(DosCreateThread(&worker, CompareWorker, 0, 0, WORKER_STACK_SIZE), (APIRET)NO_ERROR);
    }
    void quit()
    {
        compareStage = STAGE_QUIT;
        DosPostEventSem(compareEvent);
        ASSERT_EQ(DosWaitThread(&worker, DCWW_WAIT), (APIRET)NO_ERROR);
        worker = 0;
    }
    // Waits until `count` reports have arrived (or a generous time passed).
    bool waitForReports(size_t count)
    {
        std::unique_lock<std::mutex> guard(reportLock);
        return reportArrived.wait_for(guard, std::chrono::seconds(60),
                                      [count] { return reports.size() >= count; });
    }
    // Waits until the worker sits in its wait with no request pending.
    void settle()
    {
        for (int i = 0; i < 6000 && DosWaitEventSem(compareEvent, 0) == NO_ERROR; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<Report> reportsSoFar()
    {
        std::lock_guard<std::mutex> guard(reportLock);
        return reports;
    }
};

TEST_F(WorkerTest, FirstRunLoadsAndReportsDoneForTheInitialRequest)
{
    setFileNames(dir.write("a", "1\n2\n"), dir.write("b", "1\n3\n"));
    start();
    ASSERT_TRUE(waitForReports(1));
    quit(); // the table is released at the end, so look at the report only
    std::vector<Report> seen = reportsSoFar();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, (ULONG)WMU_COMPARE_DONE);
    EXPECT_EQ(seen[0].request, 0u);
}

TEST_F(WorkerTest, NewerRequestAbandonsTheRunWithoutAReport)
{
    setFileNames(dir.write("a", "Abc\n"), dir.write("b", "abc\n"));
    start();
    ASSERT_TRUE(waitForReports(1));
    // Toggle case sensitivity twice while the next run is hashing: the run
    // for the first toggle is abandoned at its next check.
    requestAtCheck = checksSeen + 2; // the check after File A's split
    requestStage = STAGE_MATCH;
    beforeRequest = [] { toggleSettingsFlag(&settings.caseSensitive); };
    toggleSettingsFlag(&settings.caseSensitive);
    ULONG first = requestComparison(STAGE_MATCH, FALSE);
    ASSERT_TRUE(waitForReports(2));
    settle();
    std::vector<Report> seen = reportsSoFar();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, (ULONG)WMU_COMPARE_DONE);
    EXPECT_EQ(seen[1].request, first + 1) << "the report answers the newest request";
    EXPECT_EQ(settings.caseSensitive, 1);
    EXPECT_EQ(partner[1], 0) << "the completed run used the final flag";
    EXPECT_EQ(checksSeen, LOAD_CHECKS + MATCH_CHECKS + 2 + MATCH_CHECKS);
    EXPECT_TRUE(lineTableInvariants());
    quit();
}

TEST_F(WorkerTest, AbandonedLoadIsRedoneEvenWhenOnlyReorderingIsAsked)
{
    std::string a = dir.write("a", "1\n2\n");
    setFileNames(a, dir.write("b", "1\n2\n"));
    start();
    ASSERT_TRUE(waitForReports(1));
    // Refresh, and toggle interleaving while the load is under way; File A
    // changes meanwhile, so only a reload shows its new line.
    requestAtCheck = checksSeen + 1; // after reading File A
    requestStage = STAGE_ORDER;
    requestRaiseOnly = FALSE; // even a stage written lower: the worker remembers
    beforeRequest = [] { toggleSettingsFlag(&settings.interleaveUnmatched); };
    dir.write("a", "1\n2\n9\n");
    requestComparison(STAGE_LOAD, FALSE);
    ASSERT_TRUE(waitForReports(2));
    settle();
    std::vector<Report> seen = reportsSoFar();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, (ULONG)WMU_COMPARE_DONE) << messageText;
    EXPECT_EQ(lineCount[0], 3);
    // The run after the abandoned one loaded again: it passed the load checks.
    EXPECT_EQ(checksSeen, LOAD_CHECKS + MATCH_CHECKS + 1 + LOAD_CHECKS + MATCH_CHECKS);
    quit();
}

TEST_F(WorkerTest, FailedRunIsReportedAndItsStageRemembered)
{
    std::string missing = dir.path() + "/later.txt";
    setFileNames(dir.write("a", "x\n"), missing);
    start();
    ASSERT_TRUE(waitForReports(1));
    std::vector<Report> seen = reportsSoFar();
    EXPECT_EQ(seen[0].message, (ULONG)WMU_COMPARE_FAILED);
    EXPECT_EQ(std::string(messageText), "Failed to open file: " + missing + " (No such file or directory)");
    // The file appears; a request for reordering alone still reloads.
    dir.write("later.txt", "x\n");
    ULONG request = requestComparison(STAGE_ORDER, FALSE);
    ASSERT_TRUE(waitForReports(2));
    settle();
    seen = reportsSoFar();
    EXPECT_EQ(seen[1].message, (ULONG)WMU_COMPARE_DONE);
    EXPECT_EQ(seen[1].request, request);
    EXPECT_EQ(partner[1], 2);
    quit();
}

TEST_F(WorkerTest, RequestDuringOrderingDoesNotStopIt)
{
    setFileNames(dir.write("a", "1\n2\n"), dir.write("b", "2\n1\n"));
    // A request made after the run's last check (while it orders, or as it
    // reports) does not stop it: the run reports, and the next run starts
    // when the worker reaches its wait.
    onNextReport = [] { requestComparison(STAGE_ORDER, FALSE); };
    start();
    ASSERT_TRUE(waitForReports(2));
    settle();
    std::vector<Report> seen = reportsSoFar();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, (ULONG)WMU_COMPARE_DONE);
    EXPECT_EQ(seen[0].request, 0u);
    EXPECT_EQ(seen[1].message, (ULONG)WMU_COMPARE_DONE);
    EXPECT_EQ(seen[1].request, 1u);
    EXPECT_EQ(checksSeen, LOAD_CHECKS + MATCH_CHECKS) << "the second run only ordered";
    EXPECT_TRUE(lineTableInvariants());
    quit();
}

TEST_F(WorkerTest, QuitDuringARunAbandonsItReleasesEverythingAndEndsTheThread)
{
    setFileNames(dir.write("a", "1\n2\n"), dir.write("b", "1\n"));
    compareCheckHook = nullptr;
    start();
    ASSERT_TRUE(waitForReports(1));
    compareCheckHook = checkHook;
    requestAtCheck = checksSeen + 3;
    requestStage = STAGE_QUIT;
    requestComparison(STAGE_MATCH, FALSE);
    ASSERT_EQ(DosWaitThread(&worker, DCWW_WAIT), (APIRET)NO_ERROR);
    worker = 0;
    EXPECT_EQ(reportsSoFar().size(), 1u) << "nothing posted for the abandoned run";
    EXPECT_EQ(fileText, nullptr);
    EXPECT_EQ(lineStart, nullptr);
    EXPECT_EQ(partner, nullptr);
    EXPECT_EQ(compositeNext, nullptr);
    EXPECT_EQ(compositePrev, nullptr);
    EXPECT_EQ(foreSlot, nullptr);
    EXPECT_EQ(backSlot, nullptr);
    EXPECT_EQ(markFlag, nullptr);
    EXPECT_EQ(lineHash, nullptr);
    EXPECT_EQ(hashBucket, nullptr);
}

TEST_F(WorkerTest, StaleReportIsRecognisableByItsRequestNumber)
{
    setFileNames(dir.write("a", "1\n"), dir.write("b", "1\n"));
    start();
    ASSERT_TRUE(waitForReports(1));
    // A report sits in the queue when the window makes a new request: its
    // number is older than the window's newest.
    ULONG answered = reportsSoFar()[0].request;
    ULONG newest = requestComparison(STAGE_ORDER, FALSE);
    EXPECT_LT(answered, newest);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reportsSoFar()[1].request, newest);
    quit();
}

bool lockWasFree;

TEST_F(WorkerTest, NamesCanChangeWhileTheFilesAreReadAndTheRunUsesItsCopies)
{
    std::string nameA = dir.write("same.txt", "1\n2\n3\n");
    mkdir((dir.path() + "/b").c_str(), 0755);
    dir.write("b/same.txt", "1\n");
    setFileNames(nameA, dir.path() + "/b/");
    lockWasFree = false;
    requestAtCheck = 1; // after File A was read, before File B is opened
    requestStage = 0;   // no request: the run goes on
    beforeRequest = [] {
        // As the Open Files dialog does: the names change under the lock, which
        // the run does not hold while it reads.
        lockWasFree = fileNameLock.try_lock();
        if (!lockWasFree) return;
        std::strcpy(fileNameA, "/nonexistent/a");
        std::strcpy(fileNameB, "/nonexistent/b");
        fileNameLock.unlock();
    };
    start();
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(lockWasFree);
    std::vector<Report> seen = reportsSoFar();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, (ULONG)WMU_COMPARE_DONE) << messageText;
    EXPECT_EQ(lineCount[0], 3);
    EXPECT_EQ(lineCount[1], 1) << "File B was read under the name completed before the change";
    quit();
}

TEST_F(WorkerTest, DirectRunIsAbandonedWhenTheEventIsPosted)
{
    compareCheckHook = nullptr;
    setFileNames(dir.write("a", "1\n"), dir.write("b", "1\n"));
    compareRunRequest = compareRequest.load();
    DosPostEventSem(compareEvent);
    EXPECT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED) << "a post without a newer request number";
    requestComparison(STAGE_LOAD, FALSE);
    EXPECT_EQ(runComparison(STAGE_LOAD), RUN_ABANDONED);
    DosResetEventSem(compareEvent, nullptr);
    EXPECT_EQ(runComparison(STAGE_ORDER), RUN_FAILED) << "nothing matched to order";
    EXPECT_EQ(runComparison(STAGE_MATCH), RUN_FAILED) << "no text loaded";
    EXPECT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED);
    EXPECT_TRUE(lineTableInvariants());
}

// The window program has every split measured for its scroll range; batch
// mode does not pay for it, and a run that splits again never leaves the
// widths of the lines before.
TEST_F(WorkerTest, DrawnWidthsAreMeasuredWhenAskedAndNeverOutlastTheirLines)
{
    compareCheckHook = nullptr;
    setFileNames(dir.write("a", "\tab\n"), dir.write("b", "abcdef\n"));
    drawnWidthsWanted = false;
    ASSERT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED);
    EXPECT_FALSE(drawnWidthsMeasured);
    drawnWidthsWanted = true;
    ASSERT_EQ(runComparison(STAGE_MATCH), RUN_COMPLETED);
    EXPECT_TRUE(drawnWidthsMeasured);
    EXPECT_EQ(widestDrawnLine(8), 10);
    EXPECT_EQ(widestDrawnLine(1), 6);
    drawnWidthsWanted = false;
    ASSERT_EQ(runComparison(STAGE_MATCH), RUN_COMPLETED);
    EXPECT_FALSE(drawnWidthsMeasured);
}

TEST(WorkerRequests, StageOnlyRisesWhileARequestIsUnanswered)
{
    HEV event = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, FALSE), (APIRET)NO_ERROR);
    HEV saved = compareEvent;
    compareEvent = event;
    compareStage = STAGE_ORDER;
    ULONG before = compareRequest.load();
    requestComparison(STAGE_LOAD, TRUE);
    requestComparison(STAGE_ORDER, TRUE);
    EXPECT_EQ(compareStage.load(), STAGE_LOAD);
    requestComparison(STAGE_MATCH, FALSE); // answered: the window writes it as it is
    EXPECT_EQ(compareStage.load(), STAGE_MATCH);
    EXPECT_EQ(compareRequest.load(), before + 3);
    EXPECT_EQ(DosWaitEventSem(event, 0), (APIRET)NO_ERROR);
    compareEvent = saved;
    DosCloseEventSem(event);
}

// Holds the worker at one check of a run until the test lets it go on.
std::mutex gateLock;
std::condition_variable gateChanged;
int holdAtCheck; // 0: never
bool workerHeld, gateOpen;

void holdingCheckHook()
{
    checksSeen++;
    if (checksSeen != holdAtCheck) return;
    std::unique_lock<std::mutex> guard(gateLock);
    workerHeld = true;
    gateChanged.notify_all();
    gateChanged.wait(guard, [] { return gateOpen; });
}

void openGate()
{
    std::lock_guard<std::mutex> guard(gateLock);
    gateOpen = true;
    gateChanged.notify_all();
}

bool waitUntilHeld()
{
    std::unique_lock<std::mutex> guard(gateLock);
    return gateChanged.wait_for(guard, std::chrono::seconds(60), [] { return workerHeld; });
}

bool reportCountReached(size_t count)
{
    std::unique_lock<std::mutex> guard(reportLock);
    return reportArrived.wait_for(guard, std::chrono::seconds(60),
                                  [count] { return reports.size() >= count; });
}

bool reportSeenInHook;

TEST_F(WorkerTest, WakeUpForARequestAlreadyRunDoesNothing)
{
    setFileNames(dir.write("a", "1\n2\n3\n"), dir.write("b", "3\n1\n2\n"));
    start();
    ASSERT_TRUE(waitForReports(1));
    settle();
    // The worker runs request k1 and is held at its first check. Meanwhile
    // the window makes request k2 (counted and posted) and request k3, and is
    // held between counting k3 and posting it. The worker, let go, abandons
    // k1 for the post of k2, wakes at once, reads k3's number and runs k3.
    {
        std::lock_guard<std::mutex> guard(gateLock);
        workerHeld = gateOpen = false;
    }
    holdAtCheck = checksSeen + 1;
    compareCheckHook = holdingCheckHook;
    ULONG k1 = requestComparison(STAGE_MATCH, FALSE);
    ASSERT_TRUE(waitUntilHeld());
    ULONG k2 = requestComparison(STAGE_MATCH, TRUE);
    reportSeenInHook = false;
    compareRequestHook = [] {
        compareRequestHook = nullptr;
        openGate();
        reportSeenInHook = reportCountReached(2);
    };
    ULONG k3 = requestComparison(STAGE_MATCH, TRUE);
    ASSERT_TRUE(reportSeenInHook) << "k3 was run before it was posted";
    ASSERT_LT(k1, k2);
    ASSERT_LT(k2, k3);
    // The late post of k3 wakes the worker once more; that wake-up must not
    // run k3 again, since the window now holds the table its report gave.
    // A last request shows where the worker is: every wake-up before it has
    // been dealt with once its report arrives.
    int checksAfterK3 = checksSeen;
    std::vector<LONG> tableAfterK3 = compositeEntries();
    EXPECT_TRUE(lineTableInvariants());
    ULONG k4 = requestComparison(STAGE_ORDER, FALSE);
    ASSERT_TRUE(waitForReports(3));
    settle();
    std::vector<Report> seen = reportsSoFar();
    ASSERT_EQ(seen.size(), 3u) << "a request was answered twice";
    EXPECT_EQ(seen[1].message, (ULONG)WMU_COMPARE_DONE);
    EXPECT_EQ(seen[1].request, k3);
    EXPECT_EQ(seen[2].request, k4);
    EXPECT_EQ(checksSeen, checksAfterK3) << "only the ordering ran after k3, and it has no check";
    EXPECT_EQ(compositeEntries(), tableAfterK3);
    quit();
}

// The window side of the stress test: toggles options at random moments and
// takes over the table only on the report for its newest request, as the
// client window does.
TEST_F(WorkerTest, QuickOptionTogglesAreEachAnsweredOnceAndEndInTheFinalResult)
{
    std::string textA, textB;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 4000; i++) {
        static const char *variants[] = {"alpha", " Alpha", "beta ", "BETA", "gamma\t", "  delta"};
        textA += std::string(variants[next() % 6]) + std::to_string(next() % 900) + "\n";
        textB += std::string(variants[next() % 6]) + std::to_string(next() % 900) + "\n";
    }
    setFileNames(dir.write("a", textA), dir.write("b", textB));
    compareCheckHook = nullptr;
    // Now and then the window thread is held up between counting a request
    // and posting it, as a busy machine may do to it: briefly, or for
    // longer than a whole run.
    compareRequestHook = [] {
        static unsigned calls;
        calls++;
        if (calls % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200 + calls % 7 * 100));
        if (calls % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5 + calls % 4 * 5));
    };
    start();
    BOOL resultsReady = FALSE;
    size_t handled = 0;
    std::vector<ULONG> answered;
    auto handleReports = [&] {
        std::vector<Report> seen = reportsSoFar();
        for (; handled < seen.size(); handled++) {
            const Report &r = seen[handled];
            answered.push_back(r.request);
            if (r.request != compareRequest.load()) continue; // stale: left alone
            ASSERT_EQ(r.message, (ULONG)WMU_COMPARE_DONE) << messageText;
            resultsReady = TRUE;
            // The window now reads the table, as painting does.
            ASSERT_TRUE(lineTableInvariants());
        }
    };
    USHORT *flags[] = {&settings.caseSensitive, &settings.ignoreAllBlanks, &settings.ignoreLeadingBlanks,
                       &settings.ignoreTrailingBlanks, &settings.interleaveUnmatched};
    for (int i = 0; i < 300; i++) {
        handleReports();
        int which = (int)(next() % 5);
        USHORT stage = which == 4 ? STAGE_ORDER : STAGE_MATCH;
        if (next() % 16 == 0) stage = STAGE_LOAD;
        toggleSettingsFlag(flags[which]);
        requestComparison(stage, !resultsReady);
        resultsReady = FALSE;
        if (next() % 8 == 0) {
            waitForReports(handled + 1);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(next() % 400));
        }
    }
    ULONG last = compareRequest.load();
    while (!resultsReady) {
        ASSERT_TRUE(waitForReports(handled + 1)) << "the newest request was never answered";
        handleReports();
    }
    settle();
    handleReports();
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered.back(), last);
    for (size_t i = 1; i < answered.size(); i++)
        ASSERT_LT(answered[i - 1], answered[i])
            << "request " << answered[i] << " answered twice or out of order";
    // The result is the one a fresh comparison with the final options gives.
    std::vector<LONG> composite = compositeEntries();
    std::vector<LONG> partners(partner, partner + entryCount);
    quit();
    compareStage = STAGE_LOAD;
    DosResetEventSem(compareEvent, nullptr);
    ASSERT_EQ(compareTexts(textA, textB), RUN_COMPLETED);
    EXPECT_EQ(compositeEntries(), composite);
    EXPECT_EQ(std::vector<LONG>(partner, partner + entryCount), partners);
}

} // namespace

namespace {

// The result of a run, for comparing two runs.
struct TableResult {
    std::vector<LONG> partners, composite;
    std::vector<USHORT> fore, back;
    bool operator==(const TableResult &) const = default;
};

TableResult tableResult()
{
    TableResult r;
    r.partners.assign(partner, partner + totalLines + 1);
    r.fore.assign(foreSlot + 1, foreSlot + totalLines + 1);
    r.back.assign(backSlot + 1, backSlot + totalLines + 1);
    r.composite = compositeEntries();
    return r;
}

class IdenticalTest : public EngineTest {};

// Two files of the same bytes are matched without hashing; the table must
// be the one the matching passes make. A copy with a blank in front has the
// same lines when blanks do not count (the default) but other bytes, so it
// takes those passes.
TEST_F(IdenticalTest, IdenticalTextsGetTheTableTheMatchingPassesWouldMake)
{
    const char *texts[] = {"a\nb\nc\n",
                           "same\nsame\nsame\n",
                           "x\n\n\ny\nx\n",
                           "no final line feed",
                           "cr\r\nlf\n\x1A inside\n",
                           "\n",
                           "one\n"};
    for (const char *text : texts) {
        for (bool interleave : {false, true}) {
            settings.interleaveUnmatched = interleave;
            ASSERT_EQ(compareTexts(text, text), RUN_COMPLETED) << text;
            EXPECT_TRUE(lineTableInvariants()) << text;
            TableResult identical = tableResult();
            EXPECT_EQ(settings.ignoreAllBlanks, 1);
            ASSERT_EQ(compareTexts(text, " " + std::string(text)), RUN_COMPLETED) << text;
            EXPECT_TRUE(identical == tableResult()) << text;
            LONG nA = lineCount[0];
            for (LONG i = 1; i <= nA; i++) EXPECT_EQ(identical.partners[(size_t)i], nA + i) << text;
        }
    }
}

} // namespace
