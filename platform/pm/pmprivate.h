// Private to the windowing layer: the record behind every HWND, the widgets
// that carry them, and the helpers the .cpp files share. Qt lives here.
#pragma once

#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QMenuBar;
class QMenu;
class QAction;
class QEventLoop;

enum class Kind {
    Frame,
    Client,
    ScrollBar,
    Static,
    GroupBox,
    Entry,
    ListBox,
    Button,
    CheckBox,
    Spin,
    Menu,
    Dialog,
    HelpInstance
};

struct Window {
    HWND hwnd = 0;
    Kind kind = Kind::Client;
    PFNWP proc = nullptr; // current procedure (subclassing replaces it)
    ULONG classStyle = 0;
    ULONG style = 0;
    USHORT id = 0;
    HWND parent = 0; // HWND_DESKTOP for top-level windows
    HWND owner = 0;
    QWidget *widget = nullptr;
    LONG x = 0, y = 0, cx = 0, cy = 0; // PM position within the parent
    std::vector<HWND> children;

    // Client windows: the backing image and what needs painting (Qt
    // coordinates of the image, in device-independent pixels; the image
    // itself has the screen's device pixel ratio, so that text and lines
    // are drawn at the screen's full resolution).
    QImage image;
    QRegion invalid;
    bool paintPending = false;
    bool inPaint = false;
    bool validated = false;
    LONG sizeCx = -1, sizeCy = -1; // the size WM_SIZE last reported

    // The bytes last set as the window's text and how they were shown: as
    // long as the text shown is unchanged it reads back as those bytes, so a
    // name that is not UTF-8 survives the trip through a control.
    std::string textBytes;
    QString textShown;

    // Presentation parameters.
    bool hasForeground = false, hasBackground = false;
    LONG foreground = 0, background = 0;

    // Scroll bar state as the owner set it: unsigned 16-bit, so that views
    // of up to 65535 lines have a slider position and range.
    USHORT sbPos = 0, sbFirst = 0, sbLast = 0;
    bool focusNotified = false;

    // Frames.
    HWND client = 0, menu = 0;
    const ACCELTABLE *accel = nullptr;
    // The resource id of the menu bar shown, and every menu bar the frame
    // has made (by resource id): one not shown keeps its items' states.
    ULONG menuResource = 0;
    std::vector<std::pair<ULONG, HWND>> menuBars;
    HWND helpInstance = 0;

    // Dialogs.
    ULONG result = DID_ERROR;
    bool dismissed = false;
    QEventLoop *loop = nullptr;
    ULONG *resultOut = nullptr;
    bool wantFocus = false;
    PVOID createParams = nullptr;
};

// Handle table (window thread; WinPostMsg looks handles up under a lock).
Window *findWindow(HWND hwnd);
Window *newWindow(Kind kind);
void forgetWindow(Window *w);
HWND hwndOfWidget(const QWidget *widget); // the nearest window carrying a handle
void setLastError(ERRORID error);
void noteFocus(HWND hwnd);
HAB anchorBlock();

// Coordinates: PM rectangles of a window <-> Qt rectangles.
QRect qtRect(const Window *w, const RECTL &r);
RECTL pmRect(const Window *w, const QRect &r);
LONG windowHeight(const Window *w);
void placeWidget(Window *w); // apply x, y, cx, cy to the widget
void placeChildren(Window *w);

// Colours and text.
QColor colourOf(LONG index);
QString decodeText(const char *bytes, LONG length); // UTF-8, else code page 437
QString decodeText(PCSZ text);
std::string encodeText(const QString &text);
QString mnemonicText(const QString &text); // PM's "~" mnemonic mark as Qt's "&"
QFont fontFromNameSize(PCSZ nameSize);     // "size.face"
QFont defaultFixedFont();

// Painting.
void invalidateWindow(Window *w, const QRegion &region, bool children);
void flushPaint(Window *w); // send WM_PAINT when invalid
void resizeBackingImage(Window *w, int cx, int cy);
// The backing image's rectangle in device-independent pixels.
QRect imageRect(const Window *w);

// Controls.
Window *createControl(Window *parent, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                      HWND owner, ULONG id, PCSZ font);
MRESULT controlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void applyPresParams(Window *w);
void setControlText(Window *w, const QString &text);
QString controlText(const Window *w);

// Frames, menus, accelerators, keys.
HWND createMenuBar(Window *frame, const MENUDEF *menu);
// Posts the command `cmd` (WM_COMMAND or WM_SYSCOMMAND) of an accelerator
// key to a frame. When it is taken from the queue it is sent only if
// acceleratorOffered says so at that moment.
void postAcceleratorCommand(HWND hwndFrame, ULONG msg, USHORT cmd);
// Whether the frame's menu item `cmd` is offered now, its pull-downs brought
// up to date first with WM_INITMENU; true for a command without an item.
bool acceleratorOffered(HWND hwndFrame, USHORT cmd);
bool translateAccelerator(Window *frame, int qtKey, Qt::KeyboardModifiers mods);
void keyToMessage(const class QKeyEvent *e, bool up, MPARAM *mp1, MPARAM *mp2);
USHORT modifierFlags(Qt::KeyboardModifiers mods); // KC_SHIFT | KC_CTRL | KC_ALT
MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void installKeyFilter();

// Dialogs and help.
void helpForWindow(HWND hwndTop, USHORT idItem); // F1, Help buttons
void helpForMenuItem(HWND hwndFrame, USHORT idItem);
HWND helpInstanceFor(HWND hwndTop);
void helpWindowOwnerClosing(QWidget *dialog);
QWidget *ownerWidget(HWND hwndOwner); // the owner's top-level widget, if any
// The top-left corner that centres a window of `size` on `owner` (on the
// main window, else the screen, when the owner is not shown).
QPoint centredPlace(QWidget *owner, QSize size);
HWND activeTopWindow(); // modal dialog or frame
void cursorWindowDestroyed(HWND hwnd);
void timersWindowDestroyed(HWND hwnd);

extern PMTEST_DIALOGHOOK dialogHook;
extern PMTEST_MESSAGEBOXHOOK messageBoxHook;
extern PMTEST_FILEDIALOGHOOK fileDialogHook;

// Client windows' widget: shows the backing image and the text cursor,
// turns mouse and keys into messages.
class ClientWidget : public QWidget {
  public:
    explicit ClientWidget(HWND hwnd, QWidget *parent);
    HWND hwnd;
    QPoint wheelRest; // wheel turns not yet a whole notch
    // The press being delivered is the one that activated the window.
    bool pressActivates = false;
    bool activationFresh = false; // activated, and no key or press since
    QElapsedTimer activatedAt;

  protected:
    void paintEvent(class QPaintEvent *) override;
    void resizeEvent(class QResizeEvent *) override;
    void mousePressEvent(class QMouseEvent *) override;
    void mouseReleaseEvent(class QMouseEvent *) override;
    void mouseDoubleClickEvent(class QMouseEvent *) override;
    void mouseMoveEvent(class QMouseEvent *) override;
    void keyPressEvent(class QKeyEvent *) override;
    void keyReleaseEvent(class QKeyEvent *) override;
    void focusInEvent(class QFocusEvent *) override;
    void wheelEvent(class QWheelEvent *) override;
    bool event(QEvent *) override;
};

// Custom events of the layer.
enum {
    PostedMessageEvent = 1001, // QEvent::User + 1
    PaintRequestEvent = 1002,
};
