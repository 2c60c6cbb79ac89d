// The frame window's procedure, its menu bar built from a menu resource, the
// accelerator table, and the translation of Qt key events into WM_CHAR.
//
// Keys are looked up in the frame's accelerator table before any window of
// the frame sees them, so Alt+F sends its command although F is also the File
// menu's mnemonic; F1 asks the help manager.
//
// A key acts only as its menu item would: when the command it posts is taken
// from the queue, the pull-downs that hold the item are brought up to date
// with WM_INITMENU, as if the user opened them, and a command whose item or
// pull-down is then disabled is dropped before the frame's procedure sees
// it. The check waits for the queue rather than being made when the key is
// pressed, so that the commands still waiting there (a view switch typed
// just before) have taken effect. A command without a menu item always acts.
#include "platform/pm/pmprivate.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>

#include <cstring>
#include <vector>

void helpForWindow(HWND hwndTop, USHORT idItem);
void helpForMenuItem(HWND hwndFrame, USHORT idItem);

namespace {

QAction *findAction(QWidget *bar, USHORT id)
{
    for (QAction *a : bar->findChildren<QAction *>())
        if (a->property("pmId").isValid() && a->property("pmId").toUInt() == id) return a;
    return nullptr;
}

void addItems(QMenu *menu, const MENUDEF *def, HWND hwndFrame)
{
    for (ULONG n = 0; n < def->cItems; ++n) {
        const MENUITEMDEF &item = def->items[n];
        if (item.afStyle & MIS_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(mnemonicText(decodeText(item.text)));
        a->setProperty("pmId", (uint)item.id);
        a->setProperty("pmText", QByteArray(item.text));
        a->setProperty("pmSys", (item.afStyle & MIS_SYSCOMMAND) != 0);
        // Only toggles show a check mark; for other items MIA_CHECKED is
        // kept as an attribute but never drawn.
        a->setCheckable((item.afStyle & MIS_CHECKABLE) != 0);
        a->setChecked(item.afAttribute & MIA_CHECKED);
        a->setProperty("pmChecked", (item.afAttribute & MIA_CHECKED) != 0);
        a->setEnabled(!(item.afAttribute & MIA_DISABLED));
        QObject::connect(a, &QAction::triggered, [a, hwndFrame] {
            // Only the program changes check marks.
            a->setChecked(a->property("pmChecked").toBool());
            USHORT id = (USHORT)a->property("pmId").toUInt();
            ULONG msg = a->property("pmSys").toBool() ? WM_SYSCOMMAND : WM_COMMAND;
            WinPostMsg(hwndFrame, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        });
    }
}

// The pull-down that holds `a`, or nullptr for an item of the menu bar.
// Only pull-downs made from the resource count: Qt also shows the bar's
// items in a popup of its own when the bar is too narrow for them.
QMenu *menuHolding(QAction *a)
{
    for (QObject *o : a->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o); menu && menu->menuAction()->property("pmId").isValid())
            return menu;
    return nullptr;
}

// Whether the menu item `id` of the frame is offered now: each pull-down on
// the way to it, from the menu bar down, must be enabled and is then brought
// up to date with WM_INITMENU; then the item itself must be enabled.
bool itemOffered(Window *frame, USHORT id)
{
    if (frame->kind != Kind::Frame) return true;
    Window *bar = findWindow(frame->menu);
    QAction *item = (bar && bar->widget) ? findAction(bar->widget, id) : nullptr;
    if (!item) return true;
    std::vector<QAction *> path;
    for (QMenu *menu = menuHolding(item); menu; menu = menuHolding(menu->menuAction()))
        path.insert(path.begin(), menu->menuAction());
    HWND hwndFrame = frame->hwnd, hwndMenu = frame->menu;
    for (QAction *pullDown : path) {
        if (!pullDown->isEnabled()) return false;
        WinSendMsg(hwndFrame, WM_INITMENU, MPFROMSHORT(pullDown->property("pmId").toUInt()),
                   MPFROMHWND(hwndMenu));
        if (!findWindow(hwndFrame)) return false; // the frame went away meanwhile
    }
    return item->isEnabled();
}

MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget) return 0;
    switch (msg) {
    case MM_SETITEMATTR: {
        QAction *a = findAction(w->widget, SHORT1FROMMP(mp1));
        if (!a) return MRFROMLONG(FALSE);
        USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
        if (mask & MIA_CHECKED) {
            bool on = (value & MIA_CHECKED) != 0;
            a->setProperty("pmChecked", on);
            a->setChecked(on);
        }
        if (mask & MIA_DISABLED) a->setEnabled(!(value & MIA_DISABLED));
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR: {
        QAction *a = findAction(w->widget, SHORT1FROMMP(mp1));
        if (!a) return 0;
        USHORT attr = 0;
        if (a->property("pmChecked").toBool()) attr |= MIA_CHECKED;
        if (!a->isEnabled()) attr |= MIA_DISABLED;
        return MRFROMSHORT(attr & SHORT1FROMMP(mp2));
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

USHORT qtKeyToVk(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_BACKTAB;
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Enter: return VK_ENTER;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CTRL;
    case Qt::Key_Alt: return VK_ALT;
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default:
        if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return (USHORT)(VK_F1 + (key - Qt::Key_F1));
        return 0;
    }
}

// The accelerator entry a key matches, or nullptr.
const ACCEL *matchAccelerator(const ACCELTABLE *table, int key, Qt::KeyboardModifiers mods)
{
    if (!table) return nullptr;
    bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    USHORT vk = qtKeyToVk(key);
    for (USHORT n = 0; n < table->cAccel; ++n) {
        const ACCEL &a = table->aaccel[n];
        if (bool(a.fs & AF_SHIFT) != shift || bool(a.fs & AF_CONTROL) != ctrl || bool(a.fs & AF_ALT) != alt)
            continue;
        if ((a.fs & AF_VIRTUALKEY) && vk && a.key == vk) return &a;
        if ((a.fs & AF_CHAR) && key >= Qt::Key_A && key <= Qt::Key_Z &&
            a.key == (USHORT)('a' + (key - Qt::Key_A)))
            return &a;
    }
    return nullptr;
}

Window *frameOfWidget(QWidget *widget)
{
    if (!widget) return nullptr;
    Window *w = findWindow(hwndOfWidget(widget->window()));
    return (w && w->kind == Kind::Frame) ? w : nullptr;
}

class KeyFilter : public QObject {
  public:
    bool eventFilter(QObject *object, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
        QWidget *widget = qobject_cast<QWidget *>(object);
        if (!widget) return false;
        auto *key = static_cast<QKeyEvent *>(e);
        bool press = e->type() == QEvent::KeyPress;
        Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
            if (press) {
                if (QMenu *menu = qobject_cast<QMenu *>(widget)) {
                    QAction *a = menu->activeAction() ? menu->activeAction() : menu->menuAction();
                    HWND hwndMenu = hwndOfWidget(menu);
                    if (Window *m = findWindow(hwndMenu))
                        helpForMenuItem(m->parent, (USHORT)a->property("pmId").toUInt());
                } else {
                    helpForWindow(activeTopWindow(), 0);
                }
            }
            e->accept();
            return true;
        }
        Window *frame = frameOfWidget(widget);
        if (!frame || qobject_cast<QMenu *>(widget)) return false;
        if (const ACCEL *a = matchAccelerator(frame->accel, key->key(), mods)) {
            if (press && !key->isAutoRepeat()) {
                ULONG msg = (a->fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
                postAcceleratorCommand(frame->hwnd, msg, a->cmd);
            }
            e->accept();
            return true;
        }
        if (key->key() == Qt::Key_F10 && mods == Qt::NoModifier && press) {
            // F10 opens the menu bar, whose mnemonics then open the pull-downs.
            if (auto *main = qobject_cast<QMainWindow *>(widget->window()))
                if (QMenuBar *bar = main->menuBar(); bar && !bar->actions().isEmpty()) {
                    // A lone Alt press and release puts the menu bar into
                    // keyboard mode: the first pull-down is highlighted and a
                    // mnemonic letter opens its pull-down.
                    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
                    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
                    QCoreApplication::sendEvent(main, &altDown);
                    QCoreApplication::sendEvent(main, &altUp);
                    if (!bar->activeAction()) bar->setActiveAction(bar->actions().first());
                    return true;
                }
        }
        return false;
    }
};

} // namespace

bool acceleratorOffered(HWND hwndFrame, USHORT cmd)
{
    Window *frame = findWindow(hwndFrame);
    return frame && itemOffered(frame, cmd);
}

HWND createMenuBar(Window *frame, const MENUDEF *def)
{
    auto *main = static_cast<QMainWindow *>(frame->widget);
    Window *m = newWindow(Kind::Menu);
    m->proc = menuProc;
    m->id = FID_MENU;
    m->parent = frame->hwnd;
    m->owner = frame->hwnd;
    QMenuBar *bar = new QMenuBar(main);
    bar->setProperty("pmHwnd", (qulonglong)m->hwnd);
    main->setMenuBar(bar);
    m->widget = bar;
    frame->children.push_back(m->hwnd);
    if (!def) return m->hwnd;
    HWND hwndFrame = frame->hwnd, hwndMenu = m->hwnd;
    for (ULONG n = 0; n < def->cItems; ++n) {
        const MENUITEMDEF &item = def->items[n];
        if (!(item.afStyle & MIS_SUBMENU) || !item.submenu) {
            QAction *a = bar->addAction(mnemonicText(decodeText(item.text)));
            a->setProperty("pmId", (uint)item.id);
            a->setProperty("pmText", QByteArray(item.text));
            continue;
        }
        QMenu *menu = bar->addMenu(mnemonicText(decodeText(item.text)));
        QAction *a = menu->menuAction();
        a->setProperty("pmId", (uint)item.id);
        a->setProperty("pmText", QByteArray(item.text));
        a->setEnabled(!(item.afAttribute & MIA_DISABLED));
        USHORT id = item.id;
        QObject::connect(menu, &QMenu::aboutToShow, [hwndFrame, hwndMenu, id] {
            WinSendMsg(hwndFrame, WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(hwndMenu));
        });
        addItems(menu, item.submenu, hwndFrame);
    }
    return m->hwnd;
}

USHORT modifierFlags(Qt::KeyboardModifiers mods)
{
    USHORT fs = 0;
    if (mods & Qt::ShiftModifier) fs |= KC_SHIFT;
    if (mods & Qt::ControlModifier) fs |= KC_CTRL;
    if (mods & Qt::AltModifier) fs |= KC_ALT;
    return fs;
}

void keyToMessage(const QKeyEvent *e, bool up, MPARAM *mp1, MPARAM *mp2)
{
    USHORT vk = qtKeyToVk(e->key());
    USHORT fs = modifierFlags(e->modifiers());
    USHORT ch = 0;
    QString text = e->text();
    if (!text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F) {
        ch = text[0].unicode();
        fs |= KC_CHAR;
    }
    if (vk) fs |= KC_VIRTUALKEY;
    if (up) fs |= KC_KEYUP;
    if (e->isAutoRepeat()) fs |= KC_PREVDOWN;
    fs |= KC_SCANCODE;
    ULONG low = fs | (1u << 16) | ((e->nativeScanCode() & 0xFF) << 24);
    *mp1 = MPFROMLONG(low);
    *mp2 = MPFROM2SHORT(ch, vk);
}

MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_CONTROL:
    case WM_SAVEAPPLICATION:
    case HM_QUERY_KEYS_HELP:
    case HM_INFORM: return w->client ? WinSendMsg(w->client, msg, mp1, mp2) : 0;
    case WM_CLOSE:
        if (w->client) return WinSendMsg(w->client, msg, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_HELPEXTENDED: return w->helpInstance ? WinSendMsg(w->helpInstance, HM_EXT_HELP, 0, 0) : 0;
        case SC_HELPKEYS: return w->helpInstance ? WinSendMsg(w->helpInstance, HM_KEYS_HELP, 0, 0) : 0;
        case SC_HELPINDEX: return w->helpInstance ? WinSendMsg(w->helpInstance, HM_HELP_INDEX, 0, 0) : 0;
        case SC_CLOSE: return WinSendMsg(hwnd, WM_CLOSE, 0, 0);
        default: return 0;
        }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void installKeyFilter()
{
    static KeyFilter *filter = nullptr;
    if (filter) return;
    filter = new KeyFilter;
    qApp->installEventFilter(filter);
    // The desktop session asks the program to save its state.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, [](QSessionManager &) {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (Window *w = findWindow(hwndOfWidget(top)); w && w->kind == Kind::Frame)
                WinSendMsg(w->hwnd, WM_SAVEAPPLICATION, 0, 0);
    });
}

// ---------------------------------------------------------------------------
// Test support

static QAction *frameAction(HWND hwndFrame, USHORT id)
{
    Window *frame = findWindow(hwndFrame);
    Window *menu = frame ? findWindow(frame->menu) : nullptr;
    return (menu && menu->widget) ? findAction(menu->widget, id) : nullptr;
}

LONG pmtestMenuItemText(HWND hwndFrame, USHORT id, LONG cchMax, PSZ buffer)
{
    QAction *a = frameAction(hwndFrame, id);
    if (!a || !buffer || cchMax <= 0) return 0;
    QByteArray text = a->property("pmText").toByteArray();
    LONG n = text.size() < cchMax - 1 ? text.size() : cchMax - 1;
    std::memcpy(buffer, text.constData(), n);
    buffer[n] = 0;
    return n;
}

BOOL pmtestOpenMenu(HWND hwndFrame, USHORT id)
{
    QAction *a = frameAction(hwndFrame, id);
    if (!a || !a->menu()) return FALSE;
    QMenu *menu = a->menu();
    menu->popup(QPoint(0, 0));
    pmtestProcessEvents();
    menu->hide();
    return TRUE;
}

ULONG pmtestMenuItemCheckState(HWND hwndFrame, USHORT id)
{
    QAction *a = frameAction(hwndFrame, id);
    if (!a || !a->isCheckable()) return 0;
    return a->isChecked() ? 2 : 1;
}

BOOL pmtestChooseMenuItem(HWND hwndFrame, USHORT id)
{
    QAction *a = frameAction(hwndFrame, id);
    if (!a || !a->isEnabled()) return FALSE;
    a->trigger();
    return TRUE;
}

void pmtestPressKey(HWND hwnd, USHORT vk, CHAR ch, USHORT fs)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget) return;
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != w->widget->window()) {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        Window *f = findWindow(focus);
        target = (f && f->widget && f->widget->window() == w->widget->window()) ? f->widget : w->widget;
    }
    int key = 0;
    QString text;
    for (int k = Qt::Key_F1; k <= Qt::Key_F12 && !key; ++k)
        if (qtKeyToVk(k) == vk && vk) key = k;
    static const int specials[] = {Qt::Key_Backspace, Qt::Key_Tab,     Qt::Key_Return, Qt::Key_Enter,
                                   Qt::Key_Escape,    Qt::Key_Space,   Qt::Key_PageUp, Qt::Key_PageDown,
                                   Qt::Key_End,       Qt::Key_Home,    Qt::Key_Left,   Qt::Key_Up,
                                   Qt::Key_Right,     Qt::Key_Down,    Qt::Key_Insert, Qt::Key_Delete,
                                   Qt::Key_Shift,     Qt::Key_Control, Qt::Key_Alt};
    for (int k : specials)
        if (!key && vk && qtKeyToVk(k) == vk) key = k;
    if (!key && ch) {
        char c = ch;
        if (c >= 'a' && c <= 'z')
            key = Qt::Key_A + (c - 'a');
        else if (c >= 'A' && c <= 'Z')
            key = Qt::Key_A + (c - 'A');
        else
            key = (unsigned char)c;
        if (!(fs & (KC_ALT | KC_CTRL))) text = QString(QChar(c));
    }
    if (key == Qt::Key_Space && !(fs & (KC_ALT | KC_CTRL))) text = QStringLiteral(" ");
    Qt::KeyboardModifiers mods;
    if (fs & KC_SHIFT) mods |= Qt::ShiftModifier;
    if (fs & KC_CTRL) mods |= Qt::ControlModifier;
    if (fs & KC_ALT) mods |= Qt::AltModifier;
    QKeyEvent over(QEvent::ShortcutOverride, key, mods, text);
    QCoreApplication::sendEvent(target, &over);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &release);
}
