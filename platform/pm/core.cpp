// The anchor block, the message queue and loop, send and post, the handle
// table, and the helpers every part of the layer shares (coordinates,
// colours, text decoding).
//
// Posted messages travel as Qt events to one dispatcher object that lives on
// the window thread, so WinPostMsg is safe from any thread and every nested
// event loop (a modal dialog) delivers them too. WinGetMsg runs the event
// loop until WM_QUIT arrives.
#include "platform/pm/pmprivate.h"
#include "platform/system/utf8.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex tableLock; // guards `windows` for WinPostMsg
std::unordered_map<HWND, Window *> windows;
HWND nextHandle = 0x100;
std::atomic<ERRORID> lastError{0};
std::atomic<bool> running{false};
QApplication *ownApplication = nullptr;
int appArgc = 1;
char appName[] = "velk";
char *appArgv[] = {appName, nullptr};
bool quitPosted = false;
QEventLoop *mainLoop = nullptr;

// Qt hands a posted event from the posting thread to the window thread
// under its own lock, which ThreadSanitizer cannot see, Qt not being built
// with it: every posted message from the comparison worker would show as a
// race on the event object. This counter makes the same hand-over visible:
// each post releases it after the event is built, and the application
// acquires it before it delivers any event. It orders nothing that Qt's
// queue does not order already.
std::atomic<unsigned> postsMade{0};

class VelkApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        postsMade.load(std::memory_order_acquire);
        return QApplication::notify(receiver, event);
    }
};

struct PostedMessage : QEvent {
    PostedMessage(const QMSG &m) : QEvent(QEvent::Type(PostedMessageEvent)), qmsg(m) {}
    QMSG qmsg;
    bool accelerator = false; // an accelerator key's command, checked when taken
};

// Delivers posted messages on the window thread.
class Dispatcher : public QObject {
  public:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::Type(PostedMessageEvent)) return QObject::event(e);
        QMSG &m = static_cast<PostedMessage *>(e)->qmsg;
        if (m.msg == WM_QUIT) {
            quitPosted = true;
            if (mainLoop) mainLoop->exit(0);
            return true;
        }
        if (!findWindow(m.hwnd)) return true;
        // An accelerator's command is translated here, in queue order, so
        // that it meets the menu state the commands before it left.
        PostedMessage *posted = static_cast<PostedMessage *>(e);
        if (posted->accelerator && !acceleratorOffered(m.hwnd, SHORT1FROMMP(m.mp1))) return true;
        WinSendMsg(m.hwnd, m.msg, m.mp1, m.mp2);
        return true;
    }
};

Dispatcher *dispatcher = nullptr;

} // namespace

// ---------------------------------------------------------------------------
// Handle table

Window *findWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(tableLock);
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second;
}

Window *newWindow(Kind kind)
{
    Window *w = new Window;
    w->kind = kind;
    std::lock_guard<std::mutex> guard(tableLock);
    w->hwnd = nextHandle++;
    windows[w->hwnd] = w;
    return w;
}

void forgetWindow(Window *w)
{
    std::lock_guard<std::mutex> guard(tableLock);
    windows.erase(w->hwnd);
}

HWND hwndOfWidget(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        QVariant v = widget->property("pmHwnd");
        if (v.isValid()) return (HWND)v.toULongLong();
    }
    return 0;
}

void setLastError(ERRORID error)
{
    lastError = error;
}
HAB anchorBlock()
{
    return running ? (HAB)1 : 0;
}

// ---------------------------------------------------------------------------
// Anchor block, queue, loop

HAB WinInitialize(ULONG)
{
    if (!QCoreApplication::instance()) ownApplication = new VelkApplication(appArgc, appArgv);
    if (!dispatcher) dispatcher = new Dispatcher;
    installKeyFilter();
    running = true;
    quitPosted = false;
    return (HAB)1;
}

BOOL WinTerminate(HAB)
{
    running = false;
    std::vector<Window *> left;
    {
        std::lock_guard<std::mutex> guard(tableLock);
        for (auto &entry : windows)
            if (entry.second->parent == HWND_DESKTOP || entry.second->parent == 0)
                left.push_back(entry.second);
    }
    for (Window *w : left) WinDestroyWindow(w->hwnd);
    // The dispatcher and the QApplication stay: a worker thread that is still
    // running may post once more (its message is then dropped), and Qt does
    // not support making a second application object.
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG)
{
    return hab ? (HMQ)1 : 0;
}
BOOL WinDestroyMsgQueue(HMQ)
{
    return TRUE;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND, ULONG, ULONG)
{
    if (!quitPosted) {
        QEventLoop loop;
        mainLoop = &loop;
        loop.exec();
        mainLoop = nullptr;
    }
    quitPosted = false;
    if (pqmsg) {
        std::memset(pqmsg, 0, sizeof *pqmsg);
        pqmsg->msg = WM_QUIT;
    }
    return FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg)
{
    if (!pqmsg || pqmsg->msg == WM_QUIT || !findWindow(pqmsg->hwnd)) return 0;
    return WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->proc) {
        setLastError(PMERR_INVALID_HWND);
        return 0;
    }
    return w->proc(hwnd, msg, mp1, mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!running || !dispatcher) return FALSE;
    if (msg != WM_QUIT && !findWindow(hwnd)) {
        setLastError(PMERR_INVALID_HWND);
        return FALSE;
    }
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    PostedMessage *event = new PostedMessage(m);
    postsMade.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(dispatcher, event);
    return TRUE;
}

void postAcceleratorCommand(HWND hwndFrame, ULONG msg, USHORT cmd)
{
    if (!running || !dispatcher || !findWindow(hwndFrame)) return;
    QMSG m{};
    m.hwnd = hwndFrame;
    m.msg = msg;
    m.mp1 = MPFROMSHORT(cmd);
    m.mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
    PostedMessage *event = new PostedMessage(m);
    event->accelerator = true;
    postsMade.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(dispatcher, event);
}

ERRORID WinGetLastError(HAB)
{
    return lastError.exchange(0);
}

void pmtestProcessEvents(void)
{
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// ---------------------------------------------------------------------------
// Default window procedure

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, 0, 0); return 0;
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        WinEndPaint(hps);
        return 0;
    }
    case WM_BUTTON1DOWN:
        if (w->kind == Kind::Client && WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
        return 0;
    case WM_SYSCOMMAND: {
        // A client passes system commands on to its frame.
        Window *parent = findWindow(w->parent);
        if (parent && parent->kind == Kind::Frame) return WinSendMsg(parent->hwnd, msg, mp1, mp2);
        return 0;
    }
    case WM_MOUSEMOVE: {
        static HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
        WinSetPointer(HWND_DESKTOP, arrow);
        return 0;
    }
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Coordinates

LONG windowHeight(const Window *w)
{
    if (w->widget) return w->widget->height();
    return w->cy;
}

QRect qtRect(const Window *w, const RECTL &r)
{
    LONG h = windowHeight(w);
    return QRect(r.xLeft, h - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

RECTL pmRect(const Window *w, const QRect &r)
{
    LONG h = windowHeight(w);
    RECTL out;
    out.xLeft = r.x();
    out.xRight = r.x() + r.width();
    out.yTop = h - r.y();
    out.yBottom = h - (r.y() + r.height());
    return out;
}

void placeWidget(Window *w)
{
    if (!w->widget) return;
    Window *parent = findWindow(w->parent);
    if (!parent || !parent->widget || w->widget->isWindow()) return;
    LONG ph = parent->widget->height();
    int cx = w->cx > 0 ? w->cx : 0;
    int cy = w->cy > 0 ? w->cy : 0;
    int top = ph - w->y - cy;
    // Entry fields and spin buttons draw their frame outside the rectangle
    // they are given; here the frame is inside, so they grow to the height
    // their text needs, about the same middle line.
    if (w->kind == Kind::Entry || w->kind == Kind::Spin) {
        int need = w->widget->minimumSizeHint().height();
        if (cy > 0 && cy < need) {
            top -= (need - cy) / 2;
            cy = need;
        }
    }
    w->widget->setGeometry(w->x, top, cx, cy);
}

void placeChildren(Window *w)
{
    for (HWND child : w->children)
        if (Window *c = findWindow(child)) placeWidget(c);
}

// ---------------------------------------------------------------------------
// Colours

QColor colourOf(LONG index)
{
    ULONG rgb;
    if (pmFixedColourRGB(index, &rgb)) return QColor(QRgb(rgb));
    if (index == CLR_BACKGROUND) return QGuiApplication::palette().color(QPalette::Window);
    return QGuiApplication::palette().color(QPalette::WindowText); // CLR_NEUTRAL and the rest
}

ULONG pmtestColourRGB(LONG lColor)
{
    return colourOf(lColor).rgb() & 0xFFFFFF;
}

// The desktop's own palette, kept while a test stands in for its theme.
static bool desktopPaletteKept = false;
static QPalette desktopPalette;

void pmtestSetDesktopPalette(ULONG windowRGB, ULONG textRGB)
{
    if (!desktopPaletteKept) desktopPalette = QApplication::palette();
    desktopPaletteKept = true;
    // The other roles as Qt derives them from a button and a window colour;
    // the text roles in the theme's text colour.
    QColor window = QColor(QRgb(windowRGB)), text = QColor(QRgb(textRGB));
    QPalette palette(window, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Base, window.lightness() < 128 ? window.darker(120) : window.lighter(120));
    QApplication::setPalette(palette);
}

void pmtestResetDesktopPalette(void)
{
    if (desktopPaletteKept) QApplication::setPalette(desktopPalette);
    desktopPaletteKept = false;
}

// ---------------------------------------------------------------------------
// Text: bytes are UTF-8 where they form valid sequences; any other byte is
// shown as its code page 437 glyph (0xB3, the separator, is U+2502).

namespace {

const char16_t cp437High[128] = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',
};

} // namespace

QString decodeText(const char *bytes, LONG length)
{
    QString out;
    out.reserve(length);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
    LONG i = 0;
    while (i < length) {
        LONG len = characterBytes(p + i, length - i);
        if (len == 1) {
            out.append(p[i] < 0x80 ? QChar(p[i]) : QChar(cp437High[p[i] - 0x80]));
            ++i;
            continue;
        }
        char32_t cp = p[i] & (0x7F >> len); // the lead byte's value bits
        for (LONG k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
        if (cp >= 0x10000)
            out.append(QString::fromUcs4(&cp, 1));
        else
            out.append(QChar(char16_t(cp)));
        i += len;
    }
    return out;
}

QString decodeText(PCSZ text)
{
    return text ? decodeText(text, (LONG)std::strlen(text)) : QString();
}

QString mnemonicText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    out.replace(QLatin1Char('~'), QLatin1Char('&'));
    return out;
}

std::string encodeText(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), utf8.size());
}
