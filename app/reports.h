// The comparison worker's reports on their way to the client window.
//
// The worker starts as soon as the file names are known, while the window
// is still being made, so its first report may come before there is a
// client to post it to. Until the reports are opened a report is kept (only
// the newest: a worker answers each request once, and the window only acts
// on the report of its newest request); opening posts the kept one. Once
// closed, at shutdown, reports are dropped.
#pragma once

#include "platform/base.h"

// Posts a report to its window; the default posts it to hwndClient.
typedef void (*ReportPoster)(ULONG message, ULONG request);

// The worker's report function (compareReport).
void reportToClient(ULONG message, ULONG request);
// From now on reports go to `post` (nullptr: the client window), and the
// one kept meanwhile, if any, goes first.
void openReports(ReportPoster post);
// From now on reports are dropped.
void closeReports(void);
// Back to keeping reports, as at start-up (the next run of the window
// program in the same process).
void holdReports(void);
