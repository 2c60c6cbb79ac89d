// The toolkit's messages: a message handler for Qt.
//
// Debug, info and warning messages go to standard error only when
// VELK_DEBUG is set. Two kinds are failures the window cannot survive:
// a fatal message (Qt aborts after it; its usual text, for a platform plugin
// that cannot start, also advises reinstalling), and a thread Qt cannot
// start (it then waits for ever for work given to that thread, for instance
// while drawing an image). Both go to the program's failure function with
// the clearest line at hand: the plugin's own warning about why it could not
// start (such as "could not connect to display :1") where there was one.
//
// The thread pool that draws images gets a small stack, so that a limit on
// the address space leaves room for its threads.
#include "platform/pm/toolkit.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define POOL_STACK_SIZE (512 * 1024)

static TOOLKITFAILURE failureFunction;
static bool debugging;
// The first warning of the platform plugins, for the fatal message after it.
static char platformWarning[300];

// The first line of text, at most size - 1 bytes of it.
static void firstLine(const char *text, char *line, std::size_t size)
{
    std::size_t length = std::strcspn(text, "\n");
    if (length >= size) length = size - 1;
    std::memcpy(line, text, length);
    line[length] = '\0';
}

static void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    const char *message = bytes.constData();
    const char *category = context.category ? context.category : "";
    if (debugging) std::fprintf(stderr, "%s%s%s\n", category, category[0] ? ": " : "", message);

    char reason[400];
    if (type == QtFatalMsg) {
        if (platformWarning[0] && std::strstr(message, "platform plugin"))
            std::snprintf(reason, sizeof reason, "%s", platformWarning);
        else
            firstLine(message, reason, sizeof reason);
        failureFunction(reason);
    }
    if (std::strncmp(message, "QThread::start: Thread creation error", 37) == 0) {
        const char *why = std::strchr(message, '(');
        std::snprintf(reason, sizeof reason, "the system refused to start a thread%s%s", why ? " " : "",
                      why ? why : "");
        failureFunction(reason);
    }
    if (std::strncmp(category, "qt.qpa.", 7) == 0 && type == QtWarningMsg && !platformWarning[0])
        firstLine(message, platformWarning, sizeof platformWarning);
}

void watchToolkitMessages(TOOLKITFAILURE failure)
{
    failureFunction = failure;
    const char *debug = std::getenv("VELK_DEBUG");
    debugging = debug && debug[0];
    qInstallMessageHandler(handleMessage);
    QThreadPool::globalInstance()->setStackSize(POOL_STACK_SIZE);
}
