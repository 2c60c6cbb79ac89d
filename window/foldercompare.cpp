// The folder window's threads: one reads both folders, then it and the
// others compare the pairs of files, all at once on every processor but
// one, while the window shows the list and fills it in.
//
// The window owns its list; the threads never touch it. The scan thread
// builds the rows and the jobs (row number and the two names of each pair
// of files) in the FolderWork it shares with the window, hands the rows
// over under the work's lock and says so with WMU_FOLDER_SCANNED; only then
// does it start the other threads, which so see the finished jobs. Each
// thread takes the next job by an atomic counter and puts its result in the
// work's result list under the lock; the first result after the window last
// took them posts one WMU_FOLDER_RESULTS, so a fast comparison of many
// small files sends the window a message now and then, not one per file.
//
// A Refresh starts a new FolderWork and tells the old one to stop: its
// threads end after the block they read, and what they still send carries
// the old scan's number, which the window drops.
#include "window/folderwin.h"

#include "engine/linetext.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <system_error>
#include <thread>

#define FOLDER_SCAN_PROBLEM 512

int folderThreadCount(void)
{
    unsigned processors = std::thread::hardware_concurrency();
    return processors > 2 ? (int)processors - 1 : 1;
}

// The pairs of files to compare: rows whose two entries are files.
static void collectJobs(FolderWork *work, const FolderList &list)
{
    for (std::size_t n = 0; n < list.rows.size(); n++) {
        const FolderRow &row = list.rows[n];
        if (row.state != ROW_PENDING) continue;
        work->jobs.push_back({(ULONG)n, {rowName(&list, &row, 0), rowName(&list, &row, 1)}});
    }
}

static void postResults(FolderWork *work)
{
    WinPostMsg(work->window, WMU_FOLDER_RESULTS, MPFROMLONG(work->number), 0);
}

// Every folder thread of every scan, counted so that the end of the
// program (and a test) can wait until none is left.
static std::mutex threadLock;
static int threadsRunning;
static std::condition_variable threadsEnded;

static void countThreads(int more)
{
    std::lock_guard<std::mutex> hold(threadLock);
    threadsRunning += more;
}

static void endThread(FolderWork *)
{
    std::lock_guard<std::mutex> hold(threadLock);
    threadsRunning--;
    threadsEnded.notify_all();
}

// Compares one pair and queues its result, posting the queue when it was
// empty; FALSE when the work was cancelled in the middle (no result).
static bool compareJob(FolderWork *work, const FolderJob &job)
{
    FolderResult result = {job.row, ROW_PENDING, std::string()};
    result.state = compareFolderFiles(job.names[0].c_str(), job.names[1].c_str(), work->options,
                                      &work->cancelled, &result.reason);
    if (result.state == ROW_PENDING) return false;
    bool post;
    {
        std::lock_guard<std::mutex> hold(work->lock);
        work->results.push_back(std::move(result));
        post = !work->resultsPosted;
        work->resultsPosted = true;
    }
    if (post) postResults(work);
    return true;
}

static void compareJobs(std::shared_ptr<FolderWork> work)
{
    for (;;) {
        if (work->cancelled.load()) break;
        std::size_t next = work->nextJob.fetch_add(1);
        if (next >= work->jobs.size()) break;
        if (!compareJob(work.get(), work->jobs[next])) break;
    }
    endThread(work.get());
}

// Starts a folder thread on `work`; FALSE when the system refuses one (no
// memory for its stack, too many threads).
static bool startThread(void (*body)(std::shared_ptr<FolderWork>), const std::shared_ptr<FolderWork> &work)
{
    countThreads(1);
    try {
        std::thread(body, work).detach();
        return true;
    } catch (const std::system_error &) {
        endThread(work.get());
        return false;
    }
}

static void scanAndCompare(std::shared_ptr<FolderWork> work)
{
    FolderList list;
    char problem[FOLDER_SCAN_PROBLEM] = "";
    bool read = scanFolders(work->roots[0].c_str(), work->roots[1].c_str(), &list, problem, sizeof problem);
    if (read) collectJobs(work.get(), list);
    {
        std::lock_guard<std::mutex> hold(work->lock);
        work->list = std::move(list);
        work->listReady = true;
        if (!read) work->problem = problem;
    }
    WinPostMsg(work->window, WMU_FOLDER_SCANNED, MPFROMLONG(work->number), 0);
    if (!read || work->cancelled.load()) {
        endThread(work.get());
        return;
    }
    // Those the system refuses leave the work to the others.
    int others = folderThreadCount() - 1;
    for (int n = 0; n < others; n++)
        if (!startThread(compareJobs, work)) break;
    compareJobs(work);
}

// One pair compared again (compareRowAgain), its result sent as any other.
static void compareOneJob(std::shared_ptr<FolderWork> work, FolderJob job)
{
    compareJob(work.get(), job);
    endThread(work.get());
}

void compareRowAgain(ULONG n)
{
    std::shared_ptr<FolderWork> work = folders.work;
    if (!work || !folders.scanned || n >= folders.list.rows.size()) return;
    FolderRow *row = &folders.list.rows[n];
    if (row->kind[0] != ENTRY_FILE || row->kind[1] != ENTRY_FILE || row->state == ROW_PENDING) return;
    FolderJob job = {n, {rowName(&folders.list, row, 0), rowName(&folders.list, row, 1)}};
    forgetRowState(row);
    folders.toCompare++;
    countThreads(1);
    try {
        std::thread(compareOneJob, work, std::move(job)).detach();
    } catch (const std::system_error &) {
        endThread(work.get());
    }
}

// Tells the threads of `work` to stop; what they still send is dropped.
static void cancelWork(const std::shared_ptr<FolderWork> &work)
{
    if (work) work->cancelled.store(true);
}

void startFolderScan(void)
{
    cancelWork(folders.work);
    auto work = std::make_shared<FolderWork>();
    work->number = ++folders.scanNumber;
    work->window = folders.hwnd;
    work->roots[0] = folders.roots[0];
    work->roots[1] = folders.roots[1];
    work->options = readLineOptions();
    folders.work = work;
    folders.scanned = false;
    folders.problem.clear();
    folders.list = FolderList();
    folders.shown.clear();
    folders.toCompare = folders.compared = 0;
    folders.differ = folders.onlyA = folders.onlyB = 0;
    if (startThread(scanAndCompare, work)) return;
    // No thread to read the folders: the list says why.
    folders.scanned = true;
    folders.problem = folders.roots[0] + ": " + std::strerror(ENOMEM);
}

BOOL takeScannedRows(ULONG number)
{
    FolderWork *work = folders.work.get();
    if (!work || work->number != number) return FALSE;
    std::lock_guard<std::mutex> hold(work->lock);
    if (!work->listReady) return FALSE;
    folders.list = std::move(work->list);
    folders.problem = work->problem;
    folders.toCompare = (ULONG)work->jobs.size();
    folders.scanned = true;
    return TRUE;
}

void takeResults(ULONG number, std::vector<FolderResult> *results)
{
    results->clear();
    FolderWork *work = folders.work.get();
    if (!work || work->number != number || !folders.scanned) return;
    std::lock_guard<std::mutex> hold(work->lock);
    results->swap(work->results);
    work->resultsPosted = false;
}

void endFolderWork(void)
{
    // Older scans were told to stop when the newer one started.
    cancelWork(folders.work);
    std::unique_lock<std::mutex> hold(threadLock);
    threadsEnded.wait(hold, [] { return threadsRunning == 0; });
}
