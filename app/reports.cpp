// The worker's reports: kept until the client window exists, posted while
// it does, dropped once shutdown begins. One lock orders the three, so a
// report is never posted while the windowing layer is being taken down and
// none that came before the window is lost.
#include "app/reports.h"

#include "platform/pm/pm.h"
#include "services/services.h"

#include <mutex>

namespace {

enum class Reports { Held, Open, Closed };

std::mutex reportLock;
Reports state = Reports::Held;
ReportPoster poster;
bool kept; // a report came while they were held
ULONG keptMessage, keptRequest;

void postToClient(ULONG message, ULONG request)
{
    WinPostMsg(hwndClient, message, MPFROMLONG(request), 0);
}

} // namespace

void reportToClient(ULONG message, ULONG request)
{
    std::lock_guard<std::mutex> hold(reportLock);
    if (state == Reports::Open) {
        poster(message, request);
    } else if (state == Reports::Held) {
        kept = true;
        keptMessage = message;
        keptRequest = request;
    }
}

void openReports(ReportPoster post)
{
    std::lock_guard<std::mutex> hold(reportLock);
    poster = post != nullptr ? post : postToClient;
    state = Reports::Open;
    if (kept) poster(keptMessage, keptRequest);
    kept = false;
}

void closeReports(void)
{
    std::lock_guard<std::mutex> hold(reportLock);
    state = Reports::Closed;
    kept = false;
}

void holdReports(void)
{
    std::lock_guard<std::mutex> hold(reportLock);
    state = Reports::Held;
    kept = false;
}
