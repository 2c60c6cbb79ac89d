// Modal dialogs built from the dialog templates of the resource tables, and
// message boxes (the standard file dialog is in filedialog.cpp).
//
// A dialog is a QDialog behind a window handle; its controls are the
// layer's controls, placed in dialog units (x: a quarter of the dialog
// font's average character width, y: an eighth of its height). The modal
// loop is a nested Qt event loop, so posted messages and paints go on.
#include "platform/pm/pmprivate.h"
#include "resources/resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <string>

// Builds template dialogs and message boxes as Qt widgets behind window handles and runs them
// modally. WinLoadDlg creates the hidden dialog and its controls and sends WM_INITDLG;
// WinProcessDlg then enters runModal, whose event loop and result variable live on its stack and
// are lent to the Window. WinDismissDlg stores the answer through those pointers and ends the
// loop, and the code that created the window destroys it afterwards. WinMessageBox lays out its
// own widgets but shares runModal and WinDismissDlg. A dialog procedure can destroy its window, so
// handles are looked up again after calls that run one.
PMTEST_DIALOGHOOK dialogHook = nullptr;
PMTEST_MESSAGEBOXHOOK messageBoxHook = nullptr;
static PMTEST_SHOWNBOXHOOK shownBoxHook = nullptr;

void pmtestSetDialogHook(PMTEST_DIALOGHOOK hook)
{
    dialogHook = hook;
}
void pmtestSetMessageBoxHook(PMTEST_MESSAGEBOXHOOK hook)
{
    messageBoxHook = hook;
}
void pmtestSetShownBoxHook(PMTEST_SHOWNBOXHOOK hook)
{
    shownBoxHook = hook;
}

namespace {

// Escape is Cancel; the close box asks the dialog procedure (WM_CLOSE).
class DialogWidget : public QDialog {
  public:
    DialogWidget(HWND h, QWidget *owner) : QDialog(owner), hwnd(h)
    {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // hwndOfWidget climbs the parent chain until it meets this property, so a child widget
        // without a handle of its own resolves to the dialog.
        setProperty("pmHwnd", (qulonglong)h);
    }
    HWND hwnd;
    ULONG escapeResult = DID_CANCEL; // message boxes: the answer Escape gives, 0 for none
  protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            // The command is posted, so the dialog procedure sees Escape in queue order, like any
            // other command. With 0 the key is swallowed and the box stays open.
            if (escapeResult)
                WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(escapeResult), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return;
        }
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // An accepted close event would let Qt hide the window while the modal loop ran on. The
        // procedure decides instead.
        e->ignore();
        WinSendMsg(hwnd, WM_CLOSE, 0, 0);
    }
    // QDialog's own reject hides the dialog without storing a result or ending the loop in
    // runModal, so it is made to do nothing.
    void reject() override {}
};

// A message box's text, broken into lines no wider than maxWidth where it
// can be: after a blank, or after a '/' inside a file name, never elsewhere
// inside a word. A piece wider than maxWidth keeps a line to itself.
QString wrapBoxText(const QString &text, const QFontMetrics &fm, int maxWidth)
{
    // Worked example, with 10 pixels a character and maxWidth 80: "see /usr/lib/x" gives the
    // pieces "see ", "/", "usr/", "lib/" and "x". "see /usr/" would need 90, so the lines become
    // "see /", "usr/lib/" and "x".
    QStringList out;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QStringList pieces;
        QString piece;
        for (QChar c : paragraph) {
            piece += c;
            if (c == QLatin1Char(' ') || c == QLatin1Char('/')) {
                pieces.append(piece);
                piece.clear();
            }
        }
        // An empty paragraph still yields one empty piece, which keeps blank lines in the text.
        if (!piece.isEmpty() || pieces.isEmpty()) pieces.append(piece);
        QString line;
        for (const QString &p : pieces) {
            QString longer = line + p;
            // The width is measured without the trailing blank, since that blank is trimmed when
            // the line is stored. An empty line takes its piece whatever the width, so no empty
            // line is put before a long name.
            if (!line.isEmpty() && fm.horizontalAdvance(longer.trimmed()) > maxWidth) {
                out.append(line.trimmed());
                line = p;
            } else {
                line = longer;
            }
        }
        out.append(line.trimmed());
    }
    return out.join(QLatin1Char('\n'));
}

// Shows the dialog and blocks until its loop exits. The handle and id are copied first, because w
// may be gone by the time the loop returns.
ULONG runModal(Window *w, bool callHook)
{
    HWND hwnd = w->hwnd;
    ULONG id = w->id;
    // This stays the answer if the loop ends without WinDismissDlg having been called.
    ULONG result = DID_ERROR;
    QEventLoop loop;
    w->loop = &loop;
    w->resultOut = &result;
    w->dismissed = false;
    w->widget->setWindowModality(Qt::ApplicationModal);
    w->widget->show();
    w->widget->raise();
    w->widget->activateWindow();
    // Set by WinLoadDlg when the procedure did not place the focus itself. Disabled controls are
    // passed over here, after WM_INITDLG has had its chance to disable some.
    if (w->wantFocus) {
        w->wantFocus = false;
        for (HWND child : w->children)
            if (Window *c = findWindow(child); c && (c->style & WS_TABSTOP) && c->widget->isEnabled()) {
                WinSetFocus(HWND_DESKTOP, child);
                break;
            }
    }
    if (callHook && dialogHook)
        QTimer::singleShot(0, &loop, [hwnd, id] {
            if (findWindow(hwnd) && dialogHook) dialogHook(hwnd, id);
        });
    loop.exec();
    // Both pointers refer to locals of this function, so a window that survives must not keep them
    // past the return.
    if (Window *again = findWindow(hwnd)) {
        again->loop = nullptr;
        again->resultOut = nullptr;
        again->widget->hide();
    }
    return result;
}

} // namespace

// An owner that is a control resolves to its enclosing top-level window; an unknown handle gives
// null.
QWidget *ownerWidget(HWND hwndOwner)
{
    Window *owner = findWindow(hwndOwner);
    return (owner && owner->widget) ? owner->widget->window() : nullptr;
}

static LONG screenHeight()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

// The window a dialog or message box centres on: its owner's top-level
// window when that is shown, else the main window (a frame that is shown),
// else none (the screen).
static QWidget *centringWindow(QWidget *owner)
{
    if (owner && owner->isVisible()) return owner;
    // Widgets without a handle yield 0 from hwndOfWidget, which findWindow does not find, as
    // handles start at 0x100.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (Window *w = findWindow(hwndOfWidget(top)); w && w->kind == Kind::Frame) return top;
    return nullptr;
}

// Places a window of `size` centred on `owner` (see centringWindow), kept
// inside the screen's available area; returns its top-left corner.
QPoint centredPlace(QWidget *owner, QSize size)
{
    QWidget *on = centringWindow(owner);
    QScreen *screen = on ? on->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect over = on ? on->frameGeometry() : area;
    // QRect::center rounds down for even sizes, hence the added 1. On a 1024 wide area the centre
    // is 511, and a 400 wide window lands at 511 - 200 + 1 = 312, leaving 312 on both sides.
    QPoint place = over.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1);
    if (place.x() + size.width() > area.right() + 1) place.setX(area.right() + 1 - size.width());
    if (place.y() + size.height() > area.bottom() + 1) place.setY(area.bottom() + 1 - size.height());
    // Left and top are checked last, so a window larger than the area keeps its top-left corner on
    // screen and runs over at the right or bottom.
    if (place.x() < area.left()) place.setX(area.left());
    if (place.y() < area.top()) place.setY(area.top());
    return place;
}

// Returns the dialog still hidden, or 0 if the template or procedure is missing or the window did
// not survive WM_INITDLG. The caller has to destroy it.
HWND WinLoadDlg(HWND, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg, PVOID pCreateParams)
{
    const DLGTEMPLATEDEF *tpl = findDialogResource(idDlg);
    if (!tpl || !pfnDlgProc) {
        setLastError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    Window *w = newWindow(Kind::Dialog);
    w->proc = pfnDlgProc;
    w->id = tpl->id;
    w->parent = HWND_DESKTOP;
    w->owner = hwndOwner;
    w->style = tpl->flStyle;
    w->createParams = pCreateParams;
    auto *dlg = new DialogWidget(w->hwnd, ownerWidget(hwndOwner));
    w->widget = dlg;
    dlg->setWindowTitle(decodeText(tpl->pszTitle));
    QFontMetrics fm(dlg->font());
    // With an average character width of 8 and a height of 16, both factors are 2, so 100 units
    // become 200 pixels.
    double ux = fm.averageCharWidth() / 4.0, uy = fm.height() / 8.0;
    auto sx = [ux](int v) { return (LONG)std::lround(v * ux); };
    auto sy = [uy](int v) { return (LONG)std::lround(v * uy); };
    w->cx = sx(tpl->cx);
    w->cy = sy(tpl->cy);
    w->x = sx(tpl->x);
    w->y = sy(tpl->y);
    dlg->setFixedSize(w->cx, w->cy);
    // The template's size stays; the dialog opens centred on its owner.
    QPoint place = centredPlace(ownerWidget(hwndOwner), QSize(w->cx, w->cy));
    dlg->move(place);
    w->x = place.x();
    // Window positions count upwards from the bottom of the screen, Qt's downwards from the top.
    // At screen height 1080, a dialog 300 high at Qt y 200 gets y 580.
    w->y = screenHeight() - place.y() - w->cy;
    for (ULONG n = 0; n < tpl->cItems; ++n) {
        const DLGITEMDEF &item = tpl->items[n];
        LONG x = sx(item.x), y = sy(item.y);
        // Sizes are differences of rounded edges, so neighbours meet exactly. At 1.75 pixels a
        // unit, x 10 and cx 5 run from 18 to 26, where a control at x 15 starts; rounding the
        // width alone would give 9 and overlap it by a pixel.
        LONG cx = sx(item.x + item.cx) - x, cy = sy(item.y + item.cy) - y;
        createControl(w, item.pszClass, item.pszText, item.flStyle | WS_VISIBLE, x, y, cx, cy, w->hwnd,
                      item.id, item.pszFont);
    }
    HWND first = 0;
    for (HWND child : w->children)
        if (Window *c = findWindow(child); c && (c->style & WS_TABSTOP)) {
            first = child;
            break;
        }
    HWND hwnd = w->hwnd;
    // The procedure may dismiss or destroy the dialog in this call, so w must not be used after
    // it. A nonzero answer means that it has set the focus itself.
    MRESULT focusTaken = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(first), MPFROMP(pCreateParams));
    if (Window *again = findWindow(hwnd)) again->wantFocus = !focusTaken;
    return findWindow(hwnd) ? hwnd : 0;
}

ULONG WinProcessDlg(HWND hwndDlg)
{
    Window *w = findWindow(hwndDlg);
    if (!w || w->kind != Kind::Dialog) {
        setLastError(PMERR_INVALID_HWND);
        return DID_ERROR;
    }
    // A dialog dismissed during WM_INITDLG is never shown; its stored result is returned at once.
    if (w->dismissed) return w->result;
    return runModal(w, true);
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams)
{
    HWND hwnd = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!hwnd) return DID_ERROR;
    ULONG result = WinProcessDlg(hwnd);
    WinDestroyWindow(hwnd);
    return result;
}

// Hides the dialog and ends its loop but does not destroy it. The loop returns only after the
// current handler has finished.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult)
{
    Window *w = findWindow(hwndDlg);
    if (!w || w->kind != Kind::Dialog) return FALSE;
    if (w->dismissed && w->loop) return TRUE; // already ending: the first result stands
    w->result = usResult;
    w->dismissed = true;
    // The result also goes straight to runModal's local, which can still be read if the window is
    // destroyed before the loop returns.
    if (w->resultOut) *w->resultOut = usResult;
    if (w->widget) w->widget->hide();
    if (w->loop) w->loop->exit(0);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: return MRFROMLONG(FALSE);
    // Any command that reaches this default closes the dialog with the command's id as result, so
    // a procedure must handle the commands that should leave it open.
    case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return 0;
    // Must not fall through to WinDefWindowProc, which answers WM_CLOSE by posting WM_QUIT and
    // would end the main loop.
    case WM_CLOSE:
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return 0;
    default: return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
    }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText)
{
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSetWindowText(item, pszText) : FALSE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText)
{
    HWND item = WinWindowFromID(hwndDlg, idItem);
    if (!item) {
        // The caller's buffer becomes an empty string even when the control is missing, provided
        // it has room for the terminator.
        if (pszText && lMaxText > 0) pszText[0] = 0;
        return 0;
    }
    return (ULONG)WinQueryWindowText(item, lMaxText, pszText);
}

// ---------------------------------------------------------------------------
// Message boxes

static MRESULT messageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle)
{
    // An installed hook answers in place of the box; no window is created.
    if (messageBoxHook)
        return messageBoxHook(pszText ? pszText : "", pszCaption ? pszCaption : "", idWindow, flStyle);
    Window *w = newWindow(Kind::Dialog);
    w->proc = messageBoxProc;
    w->id = (USHORT)idWindow;
    w->parent = HWND_DESKTOP;
    w->owner = hwndOwner;
    auto *box = new DialogWidget(w->hwnd, ownerWidget(hwndOwner));
    w->widget = box;
    box->setWindowTitle(decodeText(pszCaption));
    auto *layout = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    switch (flStyle & 0x00F0) {
    case MB_ICONQUESTION: pixmap = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONEXCLAMATION: pixmap = QStyle::SP_MessageBoxWarning; break;
    case MB_ICONHAND: pixmap = QStyle::SP_MessageBoxCritical; break;
    default: break;
    }
    auto *icon = new QLabel(box);
    icon->setPixmap(box->style()->standardIcon(pixmap).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    // Wide enough for the text on one line up to most of the screen's
    // width; a longer text breaks between words or after a '/' of a file
    // name, so that no name is cut in the middle.
    QScreen *screen = QGuiApplication::primaryScreen();
    int maxWidth = (screen ? screen->availableGeometry().width() : 1024) * 3 / 5;
    auto *text = new QLabel(box);
    // Plain text keeps Qt from reading markup into messages that contain angle brackets.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(false);
    text->setText(wrapBoxText(decodeText(pszText), QFontMetrics(text->font()), maxWidth));
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    HWND hwnd = w->hwnd;
    bool first = true;
    auto add = [&](const char *label, ULONG id) {
        auto *b = new QPushButton(QString::fromLatin1(label), box);
        // Without auto-default, moving the focus does not move the default mark, which stays on
        // the first button added.
        b->setAutoDefault(false);
        if (first) b->setDefault(true);
        first = false;
        // Captures the handle rather than the Window, so a click after the window is gone finds
        // nothing and is ignored.
        QObject::connect(b, &QPushButton::clicked, [hwnd, id] { WinDismissDlg(hwnd, id); });
        buttons->addWidget(b);
    };
    switch (flStyle & 0x000F) {
    case MB_OKCANCEL:
        add("OK", MBID_OK);
        add("Cancel", MBID_CANCEL);
        box->escapeResult = MBID_CANCEL;
        break;
    case MB_YESNO:
        add("&Yes", MBID_YES);
        add("&No", MBID_NO);
        // A yes-or-no question has no neutral answer, so Escape does nothing here.
        box->escapeResult = 0;
        break;
    case MB_YESNOCANCEL:
        add("&Yes", MBID_YES);
        add("&No", MBID_NO);
        add("Cancel", MBID_CANCEL);
        box->escapeResult = MBID_CANCEL;
        break;
    default:
        add("OK", MBID_OK);
        box->escapeResult = MBID_OK;
        break;
    }
    if (flStyle & MB_HELP) {
        auto *help = new QPushButton(QStringLiteral("Help"), box);
        help->setAutoDefault(false);
        USHORT id = (USHORT)idWindow;
        QObject::connect(help, &QPushButton::clicked, [hwnd, id] {
            (void)id;
            void helpForWindow(HWND, USHORT);
            helpForWindow(hwnd, 0);
        });
        buttons->addWidget(help);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // The layout must settle the size first, because centredPlace computes the corner from it.
    box->adjustSize();
    box->move(centredPlace(ownerWidget(hwndOwner), box->size()));
    if (shownBoxHook)
        QTimer::singleShot(0, box, [hwnd, shown = std::string(pszText ? pszText : "")] {
            if (findWindow(hwnd) && shownBoxHook) shownBoxHook(hwnd, shown.c_str());
        });
    // False keeps the dialog hook for template dialogs; message boxes have their own two hooks.
    ULONG result = runModal(w, false);
    WinDestroyWindow(hwnd);
    return result == DID_ERROR ? MBID_ERROR : result;
}
