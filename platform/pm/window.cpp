// Window classes, frame and child windows, positions, texts, focus and
// capture, and the client windows' widget, which shows the backing image and
// turns Qt's mouse and key events into PM messages.
#include "platform/pm/pmprivate.h"
#include "resources/resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>

#include <cstring>
#include <map>
#include <string>

namespace {

// A window gets its own copy of both fields when createClient makes it, so registering a class
// again changes only the windows created afterwards.
struct WindowClass {
    PFNWP proc;
    ULONG style;
};

// Registering a name twice replaces its entry. WinCreateWindow searches here before it tries the
// built-in controls, so a registered class wins over a control class of the same name.
std::map<std::string, WindowClass> classes;
// The window last given or noted to have the focus. WinQueryFocus falls back on it when Qt's focus
// widget leads to no handle, and destroyTree clears it with the window.
HWND focusHwnd = 0;
// The window that holds the capture, or 0. It is noted even when the widget is hidden and so has
// not grabbed the mouse.
HWND captureHwnd = 0;

// The frame's widget: a main window whose close box asks the frame.
class FrameWidget : public QMainWindow {
  public:
    explicit FrameWidget(HWND h) : hwnd(h) {}
    HWND hwnd;

  protected:
    void closeEvent(QCloseEvent *e) override
    {
        // An ignored close event keeps Qt from hiding the window itself; whether the frame goes is
        // up to the procedure that receives WM_CLOSE.
        e->ignore();
        WinSendMsg(hwnd, WM_CLOSE, 0, 0);
    }
};

// PM counts y upwards from the bottom of the screen, Qt downwards from the top, so top-level
// positions are flipped with this height. On a screen 1080 high, a window at y 100 with a height
// of 300 has its Qt top at 1080 - 100 - 300 = 680.
LONG screenHeight()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

// Every image of the definition becomes one pixmap of the icon, from which Qt picks the size it
// needs. Without a definition the result is a null icon.
QIcon iconFrom(const ICONDEF *def)
{
    QIcon icon;
    if (!def) return icon;
    for (ULONG n = 0; n < def->cImages; ++n) {
        const ICONIMAGEDEF &img = def->images[n];
        QImage image(img.cx, img.cy, QImage::Format_ARGB32);
        // Mask rows are padded to whole bytes: 20 pixels take (20 + 7) / 8 = 3 bytes.
        int maskRow = (img.cx + 7) / 8;
        for (int y = 0; y < img.cy; ++y)
            for (int x = 0; x < img.cx; ++x) {
                // The leftmost pixel is the highest bit of its byte, so pixel 10 is bit 0x20 of
                // the row's second byte. A set mask bit makes the pixel fully transparent,
                // whatever its colour.
                int bit = 0x80 >> (x % 8);
                bool andBit = img.andMask[y * maskRow + x / 8] & bit;
                UCHAR index = img.pixels[y * img.cx + x];
                // A colour index beyond the palette is drawn black instead of reading past the
                // table.
                ULONG rgb = index < img.cColours ? img.palette[index] : 0;
                image.setPixel(x, y, andBit ? 0 : (0xFF000000u | rgb));
            }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Takes a window and everything below it down. WM_DESTROY comes first, while the handle, the
// record and the children still exist for the procedure to use. Only the root's widget is deleted
// here, because Qt deletes child widgets along with their parent.
void destroyTree(Window *w, bool root)
{
    WinSendMsg(w->hwnd, WM_DESTROY, 0, 0);
    // Each child erases itself from w->children as it is destroyed, so the loop must run over a
    // copy.
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        if (Window *c = findWindow(child)) destroyTree(c, false);
    if (Window *parent = findWindow(w->parent)) {
        auto &list = parent->children;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == w->hwnd) {
                list.erase(it);
                break;
            }
    }
    cursorWindowDestroyed(w->hwnd);
    timersWindowDestroyed(w->hwnd);
    if (focusHwnd == w->hwnd) focusHwnd = 0;
    // This has to come before forgetWindow: WinSetCapture looks the old holder up by its handle to
    // release the mouse.
    if (captureHwnd == w->hwnd) WinSetCapture(HWND_DESKTOP, 0);
    forgetWindow(w);
    if (w->widget) {
        // The widget outlives its record until deleteLater takes effect. An invalid QVariant
        // removes the property, so the widget no longer carries a dead handle.
        w->widget->setProperty("pmHwnd", QVariant());
        if (root) {
            helpWindowOwnerClosing(w->widget);
            w->widget->hide();
            // Deletion waits for the event loop because the call may come from inside one of this
            // widget's own event handlers, for instance a WM_CLOSE sent by closeEvent.
            w->widget->deleteLater();
        }
    }
    delete w;
}

} // namespace

// ---------------------------------------------------------------------------
// Classes and creation

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG)
{
    if (!pszClassName || !pfnWndProc) {
        setLastError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    classes[pszClassName] = WindowClass{pfnWndProc, flStyle};
    return TRUE;
}

// Makes the record and the widget and links them to the parent, but sends no WM_CREATE: the caller
// first fills in id, owner and the like, so that the procedure finds them set. Without a parent
// the window belongs to HWND_DESKTOP.
static Window *createClient(Window *parent, const WindowClass &cls, QWidget *parentWidget)
{
    Window *w = newWindow(Kind::Client);
    w->proc = cls.proc;
    w->classStyle = cls.style;
    w->parent = parent ? parent->hwnd : HWND_DESKTOP;
    ClientWidget *widget = new ClientWidget(w->hwnd, parentWidget);
    w->widget = widget;
    if (parent) parent->children.push_back(w->hwnd);
    return w;
}

// Builds the frame first, with its menu, accelerators and icon, then the client inside it. The
// class is looked up before anything is made, so an unknown name leaves nothing to undo. Without a
// class name the frame has no client.
HWND WinCreateStdWindow(HWND, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle, ULONG,
                        HMODULE, ULONG idResources, PHWND phwndClient)
{
    ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
    const WindowClass *cls = nullptr;
    if (pszClientClass) {
        auto it = classes.find(pszClientClass);
        if (it == classes.end()) {
            setLastError(PMERR_INVALID_PARAMETER);
            return 0;
        }
        cls = &it->second;
    }
    Window *frame = newWindow(Kind::Frame);
    frame->proc = frameProc;
    frame->id = (USHORT)idResources;
    frame->parent = HWND_DESKTOP;
    frame->style = flStyle;
    FrameWidget *widget = new FrameWidget(frame->hwnd);
    widget->setProperty("pmHwnd", (qulonglong)frame->hwnd);
    frame->widget = widget;
    if (pszTitle) widget->setWindowTitle(decodeText(pszTitle));
    if (flags & FCF_MENU) {
        frame->menu = createMenuBar(frame, findMenuResource(idResources));
        frame->menuResource = idResources;
        // Listed so that showMenuBar finds this bar again after another one has been shown,
        // instead of building it anew.
        frame->menuBars.push_back({idResources, frame->menu});
    }
    if (flags & FCF_ACCELTABLE) frame->accel = findAccelResource(idResources);
    if (flags & FCF_ICON) widget->setWindowIcon(iconFrom(findIconResource(idResources)));

    if (cls) {
        Window *client = createClient(frame, *cls, widget);
        client->id = FID_CLIENT;
        client->owner = frame->hwnd;
        frame->client = client->hwnd;
        widget->setCentralWidget(client->widget);
        // Stored before WM_CREATE is sent, so the caller's variable already holds the handle while
        // the client's procedure runs.
        if (phwndClient) *phwndClient = client->hwnd;
        // A nonzero answer to WM_CREATE refuses the window. Destroying the frame takes the client
        // with it.
        if (WinSendMsg(client->hwnd, WM_CREATE, 0, 0)) {
            WinDestroyWindow(frame->hwnd);
            return 0;
        }
    }
    if (flags & FCF_SHELLPOSITION) {
        QScreen *screen = QGuiApplication::primaryScreen();
        QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // Three quarters of the free screen area with an eighth left on each side: an area of 1920
        // by 1040 gives a window of 1440 by 780, set in by 240 and 130.
        widget->resize(area.width() * 3 / 4, area.height() * 3 / 4);
        widget->move(area.x() + area.width() / 8, area.y() + area.height() / 8);
    }
    if (flStyle & WS_VISIBLE) widget->show();
    return frame->hwnd;
}

// A registered class gives a client window, any other name is passed to createControl, which needs
// a real parent. HWND_DESKTOP and HWND_OBJECT have no record and are accepted as parents only for
// registered classes.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID, PVOID)
{
    Window *parent = findWindow(hwndParent);
    if (!pszClass || (!parent && hwndParent != HWND_DESKTOP && hwndParent != HWND_OBJECT)) {
        setLastError(PMERR_INVALID_HWND);
        return 0;
    }
    Window *w = nullptr;
    auto it = classes.find(pszClass);
    if (it != classes.end()) {
        w = createClient(parent, it->second, parent ? parent->widget : nullptr);
        w->style = flStyle;
        w->id = (USHORT)id;
        w->owner = hwndOwner;
        w->x = x, w->y = y, w->cx = cx, w->cy = cy;
        if (pszName) w->widget->setWindowTitle(decodeText(pszName));
        if (hwndParent == HWND_OBJECT) w->widget->setAttribute(Qt::WA_DontShowOnScreen);
        placeWidget(w);
        // Without a parent the widget is a window of its own, so its place is worked out from the
        // height of the screen rather than of a parent.
        if (!parent) w->widget->setGeometry(x, screenHeight() - y - cy, cx, cy);
        if (WinSendMsg(w->hwnd, WM_CREATE, 0, 0)) {
            WinDestroyWindow(w->hwnd);
            return 0;
        }
        // Qt holds back the resize event of a hidden widget until it is shown, so the backing
        // image is given its size here and does not depend on resizeEvent.
        resizeBackingImage(w, w->widget->width(), w->widget->height());
    } else {
        if (!parent) {
            setLastError(PMERR_INVALID_PARAMETER);
            return 0;
        }
        w = createControl(parent, pszClass, pszName, flStyle, x, y, cx, cy, hwndOwner, id, nullptr);
        if (!w) {
            setLastError(PMERR_INVALID_PARAMETER);
            return 0;
        }
    }
    if (hwndInsertBehind == HWND_BOTTOM) w->widget->lower();
    if ((flStyle & WS_VISIBLE) && hwndParent != HWND_OBJECT) w->widget->show();
    return w->hwnd;
}

// The menu bar of resource `id` becomes the frame's: made the first time,
// else the one made before is shown again as it was left.
static void showMenuBar(Window *frame, ULONG id)
{
    auto *main = static_cast<QMainWindow *>(frame->widget);
    // QMainWindow::setMenuBar deletes the bar it replaces, so the old one has to leave the layout
    // first or its record in menuBars would point to a deleted widget. Its id goes to 0 so that
    // FID_MENU names only the bar on show.
    if (Window *shown = findWindow(frame->menu)) {
        shown->id = 0;
        main->layout()->setMenuBar(nullptr); // taken off the frame, not deleted
        shown->widget->hide();
    }
    // Cleared first so that a resource missing from the list fails the lookup below and gets a new
    // bar.
    frame->menu = 0;
    for (const auto &bar : frame->menuBars)
        if (bar.first == id) frame->menu = bar.second;
    if (Window *kept = findWindow(frame->menu)) {
        kept->id = FID_MENU;
        main->setMenuBar(static_cast<QMenuBar *>(kept->widget));
        kept->widget->show();
    } else {
        frame->menu = createMenuBar(frame, findMenuResource(id));
        frame->menuBars.push_back({id, frame->menu});
    }
    frame->menuResource = id;
}

// Switches a frame between clients that are already its children, together with the menu,
// accelerators and id of the given resource. The client replaced stays alive and can be shown
// again later. What is already in place is not touched, so repeating a call leaves the menu's and
// the client's widgets alone.
BOOL pmShowFrameClient(HWND hwndFrame, HWND hwndClient, ULONG idResources)
{
    Window *frame = findWindow(hwndFrame);
    Window *client = findWindow(hwndClient);
    if (!frame || frame->kind != Kind::Frame || !client || client->kind != Kind::Client ||
        client->parent != hwndFrame) {
        setLastError(PMERR_INVALID_HWND);
        return FALSE;
    }
    auto *main = static_cast<QMainWindow *>(frame->widget);
    if (frame->menuResource != idResources) showMenuBar(frame, idResources);
    frame->accel = findAccelResource(idResources);
    // The frame's window id names its resources, and so its help.
    frame->id = (USHORT)idResources;
    if (frame->client != hwndClient) {
        if (Window *shown = findWindow(frame->client)) {
            shown->id = 0;
            // Taken out of the frame's layout without being deleted, and
            // kept, hidden, as a child of the frame.
            if (QWidget *widget = main->takeCentralWidget()) {
                widget->setParent(main);
                widget->hide();
            }
        }
        // The client replaced has just lost this id, so WinWindowFromID with FID_CLIENT finds the
        // one now shown.
        client->id = FID_CLIENT;
        frame->client = hwndClient;
        main->setCentralWidget(client->widget);
        client->widget->show();
    }
    return TRUE;
}

BOOL WinDestroyWindow(HWND hwnd)
{
    Window *w = findWindow(hwnd);
    if (!w) {
        setLastError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // A dialog whose loop still runs is dismissed while its record exists, so whoever waits on the
    // loop gets DID_CANCEL.
    if (w->loop && !w->dismissed) WinDismissDlg(hwnd, DID_CANCEL);
    destroyTree(w, true);
    return TRUE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    default: return 0;
    }
}

// Searches direct children only, not their descendants. When several share an id, the first in the
// list is returned.
HWND WinWindowFromID(HWND hwndParent, ULONG id)
{
    Window *w = findWindow(hwndParent);
    if (!w) return 0;
    for (HWND child : w->children)
        if (Window *c = findWindow(child))
            if (c->id == id) return child;
    return 0;
}

ULONG WinQueryWindowUShort(HWND hwnd, LONG index)
{
    Window *w = findWindow(hwnd);
    return (w && index == QWS_ID) ? w->id : 0;
}

BOOL WinIsWindow(HAB, HWND hwnd)
{
    return findWindow(hwnd) != nullptr;
}

// Returns the procedure replaced, which the new one needs to pass on the messages it does not
// handle itself. A null procedure is refused and leaves the old one in place.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    Window *w = findWindow(hwnd);
    if (!w || !pfnwp) return nullptr;
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

// ---------------------------------------------------------------------------
// Positions

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    QWidget *widget = w->widget;
    // A top-level window keeps its place in Qt's geometry alone; a child's is kept in its record
    // in PM terms and applied by placeWidget.
    if (widget->isWindow()) {
        QRect g = widget->geometry();
        // The size is set first because y names the bottom edge and the flip needs the new height.
        // Resizing without moving keeps the bottom edge still: Qt top 100 and height 300 end at
        // 400, so a new height of 200 puts the top at 200.
        if (fl & SWP_SIZE) g.setSize(QSize(cx, cy));
        if (fl & SWP_MOVE)
            g.moveTo(x, screenHeight() - y - g.height());
        else if (fl & SWP_SIZE)
            g.moveTop(widget->geometry().bottom() + 1 - g.height());
        widget->setGeometry(g);
    } else {
        if (fl & SWP_MOVE) w->x = x, w->y = y;
        if (fl & SWP_SIZE) w->cx = cx, w->cy = cy;
        if (fl & (SWP_MOVE | SWP_SIZE)) placeWidget(w);
    }
    if (fl & SWP_ZORDER) {
        if (hwndInsertBehind == HWND_BOTTOM)
            widget->lower();
        else if (hwndInsertBehind == HWND_TOP)
            widget->raise();
    }
    if (fl & SWP_SHOW) widget->show();
    if (fl & SWP_HIDE) widget->hide();
    if (fl & SWP_ACTIVATE) widget->activateWindow();
    return TRUE;
}

// Reads the widget rather than the record, so the answer includes what Qt's layout has done.
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget || !pswp) return FALSE;
    std::memset(pswp, 0, sizeof *pswp);
    QWidget *widget = w->widget;
    pswp->hwnd = hwnd;
    pswp->cx = widget->width();
    pswp->cy = widget->height();
    if (widget->isWindow()) {
        QRect g = widget->geometry();
        pswp->x = g.x();
        pswp->y = screenHeight() - (g.y() + g.height());
    } else {
        Window *parent = findWindow(w->parent);
        QWidget *pw = parent && parent->widget ? parent->widget : widget->parentWidget();
        // The widget need not be a direct Qt child of the parent's widget, so its corner is mapped
        // up through whatever lies between. In a parent 400 high, a widget 30 high with its top at
        // 50 has y = 400 - 80 = 320.
        QPoint p = pw ? widget->mapTo(pw, QPoint(0, 0)) : widget->pos();
        LONG ph = pw ? pw->height() : 0;
        pswp->x = p.x();
        pswp->y = ph - (p.y() + widget->height());
    }
    if (widget->isVisible()) pswp->fl |= SWP_SHOW;
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget || !prcl) return FALSE;
    prcl->xLeft = prcl->yBottom = 0;
    prcl->xRight = w->widget->width();
    prcl->yTop = w->widget->height();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Texts

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    QString text = decodeText(pszText);
    if (w->kind == Kind::Frame || w->kind == Kind::Dialog || w->kind == Kind::Client)
        w->widget->setWindowTitle(text);
    else
        setControlText(w, text);
    w->textBytes = pszText ? pszText : "";
    // Kept beside the bytes so that windowTextBytes can tell whether the text has changed since.
    w->textShown = text;
    return TRUE;
}

// Text still as it was set returns the original bytes; text changed since, such as by typing in an
// entry field, is encoded afresh. The title a frame or client got at creation is not noted in
// textShown, so it is encoded from what is shown.
static std::string windowTextBytes(const Window *w)
{
    QString shown = (w->kind == Kind::Frame || w->kind == Kind::Dialog || w->kind == Kind::Client)
                        ? w->widget->windowTitle()
                        : controlText(w);
    return shown == w->textShown ? w->textBytes : encodeText(shown);
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer)
{
    Window *w = findWindow(hwnd);
    if (!pchBuffer || cchBufferMax <= 0) return 0;
    // The buffer holds an empty string even when the window turns out to be unknown.
    pchBuffer[0] = 0;
    if (!w || !w->widget) return 0;
    std::string text = windowTextBytes(w);
    LONG n = (LONG)text.size();
    // One byte is reserved for the terminating zero: a text of 10 bytes in a buffer of 8 is cut to
    // 7, and 7 is returned.
    if (n > cchBufferMax - 1) n = cchBufferMax - 1;
    std::memcpy(pchBuffer, text.data(), n);
    pchBuffer[n] = 0;
    return n;
}

LONG WinQueryWindowTextLength(HWND hwnd)
{
    Window *w = findWindow(hwnd);
    return (w && w->widget) ? (LONG)windowTextBytes(w).size() : 0;
}

// ---------------------------------------------------------------------------
// Focus and capture

void noteFocus(HWND hwnd)
{
    focusHwnd = hwnd;
}

BOOL WinSetFocus(HWND, HWND hwndNewFocus)
{
    Window *w = findWindow(hwndNewFocus);
    if (!w || !w->widget) return FALSE;
    // A composite control hands the focus to an inner widget through its proxy, so that one is
    // addressed directly.
    QWidget *target = w->widget->focusProxy() ? w->widget->focusProxy() : w->widget;
    if (target->window() && target->window()->isVisible()) target->window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    // For a client in the active window, setFocus has already run focusInEvent and noteFocus by
    // now. This covers the cases where Qt has not delivered the focus yet, so that WinQueryFocus
    // can still name the window.
    if (focusHwnd != hwndNewFocus) {
        focusHwnd = hwndNewFocus;
        // The flag keeps an entry field that has already told its owner from sending EN_SETFOCUS a
        // second time.
        if (w->kind == Kind::Entry && !w->focusNotified) {
            w->focusNotified = true;
            WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, EN_SETFOCUS), MPFROMHWND(w->hwnd));
        }
    }
    return TRUE;
}

HWND WinQueryFocus(HWND)
{
    if (QWidget *f = QApplication::focusWidget())
        if (HWND h = hwndOfWidget(f)) return h;
    return findWindow(focusHwnd) ? focusHwnd : 0;
}

// The old holder is released before the new handle is examined, so a failed call leaves no capture
// at all. A handle of 0 only releases.
BOOL WinSetCapture(HWND, HWND hwnd)
{
    if (Window *old = findWindow(captureHwnd))
        if (old->widget) old->widget->releaseMouse();
    captureHwnd = 0;
    if (!hwnd) return TRUE;
    Window *w = findWindow(hwnd);
    if (!w || !w->widget) return FALSE;
    if (w->widget->isVisible()) w->widget->grabMouse();
    captureHwnd = hwnd;
    return TRUE;
}

// ---------------------------------------------------------------------------
// The client widget

ClientWidget::ClientWidget(HWND h, QWidget *parent) : QWidget(parent), hwnd(h)
{
    setProperty("pmHwnd", (qulonglong)h);
    // Without tracking, Qt reports moves only while a button is down; WM_MOUSEMOVE is sent for the
    // others too.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The backing image is drawn over the widget, so Qt need not erase the background first, which
    // could flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Gives null once the record is gone. Since a widget lives on until deleteLater takes effect, late
// events end here instead of reaching a deleted Window.
static Window *clientOf(HWND hwnd)
{
    Window *w = findWindow(hwnd);
    return (w && w->kind == Kind::Client) ? w : nullptr;
}

void paintCursorOverlay(QPainter &painter, HWND hwnd, int height);

// Only copies the finished image to the screen and lays the text cursor over it. The program's own
// drawing happens in WM_PAINT, which flushPaint sends.
void ClientWidget::paintEvent(QPaintEvent *)
{
    Window *w = clientOf(hwnd);
    if (!w) return;
    // Moved to a screen of another density: a new image at its resolution,
    // painted afresh.
    if (w->image.devicePixelRatio() != devicePixelRatioF()) resizeBackingImage(w, width(), height());
    QPainter painter(this);
    painter.drawImage(0, 0, w->image);
    paintCursorOverlay(painter, hwnd, height());
}

void ClientWidget::resizeEvent(QResizeEvent *)
{
    Window *w = clientOf(hwnd);
    if (!w) return;
    // WM_SIZE is sent only for a size that differs from the last one reported.
    if (w->sizeCx == width() && w->sizeCy == height()) return;
    // A stored -1 means that no size has been reported yet; the procedure then sees 0 as the old
    // size.
    int oldCx = w->sizeCx < 0 ? 0 : w->sizeCx, oldCy = w->sizeCy < 0 ? 0 : w->sizeCy;
    w->sizeCx = width();
    w->sizeCy = height();
    if (imageRect(w).size() != size() || w->image.devicePixelRatio() != devicePixelRatioF())
        resizeBackingImage(w, width(), height());
    if (!isWindow()) {
        // The frame's layout sizes a client without WinSetWindowPos, so the record has to follow
        // the widget.
        w->cx = width();
        w->cy = height();
    }
    // Children are placed from the bottom, so a new height moves them in Qt's terms: y 10 with a
    // height of 20 has its top at 70 in a parent 100 high, at 170 in one 200 high. This precedes
    // WM_SIZE, whose handler may then move them again.
    placeChildren(w);
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(width(), height()));
}

static MPARAM mousePosition(const QWidget *widget, const QMouseEvent *e)
{
    QPoint p = e->position().toPoint();
    // The 1 is taken off because this flips a pixel, not an edge: with a height of 200, Qt's row 0
    // becomes 199 and row 199 becomes 0. During a drag outside the window the values can be
    // negative, hence SHORT.
    return MPFROM2SHORT((SHORT)p.x(), (SHORT)(widget->height() - 1 - p.y()));
}

// A window manager activates a window on the press that lands on it and
// then lets the press through; Qt may see the activation just before the
// press or the press while the window is still inactive. A press counts as
// the activating one in either case; "just before" is a short time with no
// key or press in between.
static ULONG activationClickMs = 250;

void pmtestSetActivationClickTime(ULONG ms)
{
    activationClickMs = ms;
}

// Meaningful only while the procedure handles WM_BUTTON1DOWN: mousePressEvent sets the flag just
// before that message and clears it after.
BOOL pmPressActivatesWindow(HWND hwnd)
{
    Window *w = findWindow(hwnd);
    if (!w || w->kind != Kind::Client || !w->widget) return FALSE;
    return static_cast<ClientWidget *>(w->widget)->pressActivates ? TRUE : FALSE;
}

void ClientWidget::mousePressEvent(QMouseEvent *e)
{
    bool activates = !isActiveWindow() ||
                     (activationFresh && activatedAt.isValid() && activatedAt.elapsed() < activationClickMs);
    // Any button uses up the activation, so a left press soon after a right one does not count as
    // the activating click.
    activationFresh = false;
    if (e->button() != Qt::LeftButton) return;
    pressActivates = activates;
    WinSendMsg(hwnd, WM_BUTTON1DOWN, mousePosition(this, e), MPFROM2SHORT(0, modifierFlags(e->modifiers())));
    if (findWindow(hwnd)) pressActivates = false;
}

void ClientWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        WinSendMsg(hwnd, WM_BUTTON1UP, mousePosition(this, e),
                   MPFROM2SHORT(0, modifierFlags(e->modifiers())));
}

// Qt delivers the second press of a pair as this event in place of a press, so the procedure sees
// down, up, double-click, up.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        WinSendMsg(hwnd, WM_BUTTON1DBLCLK, mousePosition(this, e),
                   MPFROM2SHORT(0, modifierFlags(e->modifiers())));
}

void ClientWidget::mouseMoveEvent(QMouseEvent *e)
{
    WinSendMsg(hwnd, WM_MOUSEMOVE, mousePosition(this, e), MPFROM2SHORT(0, modifierFlags(e->modifiers())));
}

void ClientWidget::keyPressEvent(QKeyEvent *e)
{
    activationFresh = false;
    MPARAM mp1, mp2;
    keyToMessage(e, false, &mp1, &mp2);
    // A zero answer means the window did not use the key; ignoring the event lets Qt offer it to
    // the parent widget.
    if (!WinSendMsg(hwnd, WM_CHAR, mp1, mp2)) e->ignore();
}

void ClientWidget::keyReleaseEvent(QKeyEvent *e)
{
    MPARAM mp1, mp2;
    keyToMessage(e, true, &mp1, &mp2);
    if (!WinSendMsg(hwnd, WM_CHAR, mp1, mp2)) e->ignore();
}

// Each whole notch of the wheel (120 eighths of a degree; finer wheels add
// up) goes to the window as WM_WHEEL; with Shift held a vertical turn
// counts sideways, as on every Linux desktop.
void ClientWidget::wheelEvent(QWheelEvent *e)
{
    QPoint delta = e->angleDelta();
    if ((e->modifiers() & Qt::ShiftModifier) && delta.x() == 0) delta = QPoint(delta.y(), 0);
    wheelRest += delta;
    QPoint p = e->position().toPoint();
    MPARAM at = MPFROM2SHORT((SHORT)p.x(), (SHORT)(height() - 1 - p.y()));
    // Division cuts towards zero and the remainder keeps its sign. Three turns of 50 add up to
    // 150, which sends one notch and keeps 30; a total of -150 sends -1 and keeps -30.
    int notchesY = wheelRest.y() / 120, notchesX = wheelRest.x() / 120;
    // Settled before any message goes out, since the handler may destroy the window.
    wheelRest -= QPoint(notchesX * 120, notchesY * 120);
    HWND h = hwnd; // the window may go while a message is handled
    if (notchesY) WinSendMsg(h, WM_WHEEL, at, MPFROM2SHORT(notchesY, WHEEL_VERTICAL));
    if (notchesX && findWindow(h)) WinSendMsg(h, WM_WHEEL, at, MPFROM2SHORT(notchesX, WHEEL_HORIZONTAL));
    e->accept();
}

void ClientWidget::focusInEvent(QFocusEvent *)
{
    noteFocus(hwnd);
}

bool ClientWidget::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        // Starts the short time in which mousePressEvent takes a press for the activating click; a
        // key or a press ends it early.
        activationFresh = true;
        activatedAt.start();
    }
    // The desktop's theme changed: what was erased to its background or
    // drawn in its text colour (CLR_BACKGROUND, CLR_NEUTRAL) is painted
    // again in the new colours.
    if (e->type() == QEvent::PaletteChange)
        if (Window *w = clientOf(hwnd)) invalidateWindow(w, QRegion(imageRect(w)), false);
    if (e->type() == QEvent::Type(PaintRequestEvent)) {
        if (Window *w = clientOf(hwnd)) {
            // Cleared before WM_PAINT is sent, so that a request made while painting is not
            // mistaken for the one being handled.
            w->paintPending = false;
            flushPaint(w);
        }
        return true;
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------------------
// The top-level window the user works in: the innermost modal dialog, else
// the active frame, else the first frame.

HWND activeTopWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        if (HWND h = hwndOfWidget(modal)) return h;
    // An active window that is neither frame nor dialog does not count, and the search goes on to
    // the first visible frame.
    if (QWidget *active = QApplication::activeWindow())
        if (HWND h = hwndOfWidget(active))
            if (Window *w = findWindow(h); w && (w->kind == Kind::Frame || w->kind == Kind::Dialog)) return h;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (HWND h = hwndOfWidget(top))
                if (Window *w = findWindow(h); w && w->kind == Kind::Frame) return h;
    return 0;
}

// ---------------------------------------------------------------------------
// Test support: mouse clicks as the user makes them.

static void sendMouse(QWidget *widget, QEvent::Type type, QPoint local)
{
    QPointF global = widget->mapToGlobal(QPointF(local));
    // Follows Qt's rule that buttons holds the state after the event: none is left after a
    // release, while a move names no button of its own but has the left one held.
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &e);
}

// On return, local is in the coordinates of the widget returned, which is the innermost child at
// that point or the window's own widget if there is none.
static QWidget *clickTarget(Window *w, QPoint *local)
{
    QWidget *target = w->widget;
    // A composite widget (list box, spin button) takes clicks in a child.
    if (QWidget *child = w->widget->childAt(*local)) {
        *local = child->mapFrom(w->widget, *local);
        target = child;
    }
    return target;
}

// Presses and releases button 1 at (x, y) in window coordinates, `clicks`
// times; the second press of a pair arrives as a double-click, as Qt sends it.
static void clickAt(HWND hwnd, LONG x, LONG y, int clicks)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget) return;
    QPoint local(x, w->widget->height() - 1 - y);
    QWidget *target = clickTarget(w, &local);
    for (int click = 0; click < clicks; ++click) {
        sendMouse(target, click == 0 ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, local);
        sendMouse(target, QEvent::MouseButtonRelease, local);
    }
}

void pmtestClick(HWND hwnd, LONG x, LONG y)
{
    clickAt(hwnd, x, y, 1);
}

void pmtestDoubleClick(HWND hwnd, LONG x, LONG y)
{
    clickAt(hwnd, x, y, 2);
}

void pmtestDrag(HWND hwnd, LONG x0, LONG y0, LONG x1, LONG y1)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget) return;
    int height = w->widget->height();
    QPoint from(x0, height - 1 - y0), to(x1, height - 1 - y1);
    QPoint local = from;
    QWidget *target = clickTarget(w, &local);
    // The widget pressed receives the whole drag, as under Qt's implicit grab, so each later point
    // needs the same offset. A child at (2, 5) pressed at (10, 20) gets (8, 15), a shift of (-2,
    // -5).
    QPoint shift = local - from; // the target's offset within the window
    sendMouse(target, QEvent::MouseButtonPress, local);
    const int steps = 8;
    // Eight even moves, the last exactly on the end point: a drag from x 0 to 80 passes 10, 20 and
    // so on up to 80.
    for (int step = 1; step <= steps; ++step)
        sendMouse(target, QEvent::MouseMove, from + (to - from) * step / steps + shift);
    sendMouse(target, QEvent::MouseButtonRelease, to + shift);
}
