/*
 * Sets up each editing test with the client focused and the save dialog answered by a hook, then
 * reads and drives the window for it. Line queries start from a walk of the composite's linked
 * list, while marks are written straight into the line table. Mouse helpers send messages to the
 * client and then let the queue run, so a test sees the settled state.
 */
#include "tests/editing/editfixture.h"

#include <QClipboard>
#include <QCursor>
#include <QScreen>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/linetable.h"
#include "services/services.h"
#include "window/window.h"

// Static because the hook is a plain function without a fixture object; SetUp resets them, since
// they outlive each test.
std::string EditTest::saveAnswer, EditTest::saveOffered;
int EditTest::saveDialogs;

static LONG answerSaveDialog(PFILEDLG dialog)
{
    ++EditTest::saveDialogs;
    // Must be read before the answer overwrites the same buffer.
    EditTest::saveOffered = dialog->szFullFile;
    if (EditTest::saveAnswer.empty()) return DID_CANCEL;
    std::snprintf(dialog->szFullFile, sizeof dialog->szFullFile, "%s", EditTest::saveAnswer.c_str());
    return DID_OK;
}

void EditTest::SetUp()
{
    ClientTest::SetUp();
    exitStatus = 0;
    saveAnswer.clear();
    saveOffered.clear();
    saveDialogs = 0;
    pmtestSetFileDialogHook(answerSaveDialog);
    // A press marks nothing unless the client has the focus.
    WinSetFocus(HWND_DESKTOP, client);
    process();
}

void EditTest::TearDown()
{
    // Ends a drag the test left running, while the window still exists.
    release();
    pmtestSetFileDialogHook(nullptr);
    ClientTest::TearDown();
}

std::vector<LONG> EditTest::compositeLines()
{
    std::vector<LONG> lines;
    // Index 0 is the list's head and its end; the size limit stops a walk round a damaged,
    // circular list.
    for (LONG x = compositeNext[0]; x != 0 && lines.size() < 1000000; x = compositeNext[x])
        lines.push_back(x);
    return lines;
}

std::string EditTest::lineText(LONG line)
{
    return std::string((const char *)lineBytes(line), (const char *)lineBytesEnd(line));
}

std::vector<std::string> EditTest::compositeTexts()
{
    std::vector<std::string> texts;
    for (LONG line : compositeLines()) texts.push_back(lineText(line));
    return texts;
}

void EditTest::markPositions(const std::vector<LONG> &rows)
{
    std::vector<LONG> lines = compositeLines();
    for (LONG row : rows) {
        // Rows must exist and be unmarked: nothing checks the index, and a repeated row would be
        // counted twice.
        markFlag[lines[row - 1]] = -1;
        ++markedCount;
    }
}

std::vector<LONG> EditTest::markedLines()
{
    std::vector<LONG> marked;
    for (LONG line : compositeLines())
        if (markFlag[line]) marked.push_back(line);
    return marked;
}

LONG EditTest::lineAtRow(LONG row)
{
    std::vector<LONG> lines = compositeLines();
    return row >= 1 && row <= (LONG)lines.size() ? lines[row - 1] : 0;
}

LONG EditTest::rowY(LONG r)
{
    // PM's y grows upward: with textTop 100 and lineHeight 10, row 2 gives 100 - 20 - 5 = 75.
    return layout.textTop - r * layout.lineHeight - layout.lineHeight / 2;
}

void EditTest::press(LONG r)
{
    WinSendMsg(client, WM_BUTTON1DOWN, MPFROM2SHORT(10, rowY(r)), 0);
    process();
}

void EditTest::moveTo(LONG y)
{
    WinSendMsg(client, WM_MOUSEMOVE, MPFROM2SHORT(10, (SHORT)y), 0);
    process();
}

void EditTest::moveToRow(LONG r)
{
    moveTo(rowY(r));
}

void EditTest::release()
{
    if (client && WinIsWindow(hab, client)) WinSendMsg(client, WM_BUTTON1UP, MPFROM2SHORT(10, 10), 0);
    process();
}

void EditTest::pointerAt(LONG x, LONG y)
{
    SWP frameSwp, clientSwp;
    WinQueryWindowPos(frame, &frameSwp);
    WinQueryWindowPos(client, &clientSwp);
    LONG desktopX = frameSwp.x + clientSwp.x + x, desktopY = frameSwp.y + clientSwp.y + y;
    LONG screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // Qt counts y from the top: on a screen 1080 high, desktopY 100 becomes 979.
    QCursor::setPos((int)desktopX, (int)(screenHeight - 1 - desktopY));
}

void EditTest::setClipboardText(const std::string &utf8)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), (qsizetype)utf8.size()));
}

std::string EditTest::clipboardText()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

std::string EditTest::clipboardVelkBytes()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data) return "";
    QByteArray bytes = data->data("application/x-velk-text");
    return std::string(bytes.constData(), (size_t)bytes.size());
}

std::string readFile(const std::string &path)
{
    // Binary mode keeps line ends as stored; a file that can't be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}
