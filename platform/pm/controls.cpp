// The controls: scroll bar, static text, group box, entry field, list box,
// push button, check box and numeric spin button, each a Qt widget behind a
// window handle, answering the PM control messages and reporting to its
// owner with WM_CONTROL, WM_COMMAND, WM_VSCROLL and WM_HSCROLL.
#include "platform/pm/pmprivate.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cstring>
#include <string>

namespace {

// Builds a Qt widget for each PM control class and translates between the two sides in both
// directions. createControl makes the widget, fills in its Window record and installs controlProc,
// which passes each message to the handler for the control's kind. Qt signals and the shared event
// filter carry user actions the other way, as messages to the owner. Signal callbacks hold the
// window handle rather than the record and look it up with findWindow, because an owner may
// destroy a control while handling its message. Keys of an entry field make a round trip, with
// deliveringKey keeping the original Qt event at hand during the WM_CHAR.
QKeyEvent *deliveringKey = nullptr; // the Qt key event behind the WM_CHAR being sent

// An entry field sends its keys through its window procedure first, so that
// a subclass procedure sees every key; the entry field's own procedure hands
// the key back to Qt.
class EntryWidget : public QLineEdit {
  public:
    explicit EntryWidget(QWidget *parent) : QLineEdit(parent) {}
    // createControl sets this right after construction; route sends WM_CHAR to it, so it must be
    // set before the field can get keys.
    HWND hwnd = 0;
    // Calls the QLineEdit handlers by qualified name; going through the overridden ones would lead
    // back into route and loop.
    void deliver(QKeyEvent *e)
    {
        if (e->type() == QEvent::KeyPress)
            QLineEdit::keyPressEvent(e);
        else
            QLineEdit::keyReleaseEvent(e);
    }

  protected:
    void keyPressEvent(QKeyEvent *e) override { route(e, false); }
    void keyReleaseEvent(QKeyEvent *e) override { route(e, true); }

  private:
    // The send is synchronous, so controlProc can pick up the event from deliveringKey before this
    // returns. A subclass procedure that does not pass WM_CHAR on thereby keeps the key from the
    // field.
    void route(QKeyEvent *e, bool up)
    {
        MPARAM mp1, mp2;
        keyToMessage(e, up, &mp1, &mp2);
        // Saved and put back afterwards because handling one key can route another before the send
        // returns; the outer key must then become current again. The event belongs to Qt and is
        // not valid after the handler, so the pointer must not outlive the send.
        QKeyEvent *outer = deliveringKey;
        deliveringKey = e;
        // Starts as ignored, so a key that does not reach the field's own procedure stays
        // unaccepted and Qt offers it to the parent widget.
        e->ignore();
        WinSendMsg(hwnd, WM_CHAR, mp1, mp2);
        deliveringKey = outer;
    }
};

// A plain check box: only its owner changes its state.
class PlainCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    // Qt calls this on a click to toggle the box. With an empty body the state stays as it was but
    // clicked is still emitted, so the owner gets BN_CLICKED and changes the state with
    // BM_SETCHECK.
    void nextCheckState() override {}
};

// Focus and the Enter key of list boxes, for every control.
class ControlFilter : public QObject {
  public:
    // Returning false lets the widget handle the event as usual; only Enter in a list box is
    // consumed.
    bool eventFilter(QObject *object, QEvent *e) override
    {
        QWidget *widget = qobject_cast<QWidget *>(object);
        HWND hwnd = widget ? hwndOfWidget(widget) : 0;
        Window *w = findWindow(hwnd);
        if (!w) return false;
        if (e->type() == QEvent::FocusIn) {
            noteFocus(hwnd);
            // EN_SETFOCUS goes out once for each gain of focus. The flag is set before the send,
            // so a further FocusIn that arrives while the owner handles the message does not
            // repeat it; FocusOut arms it again.
            if (w->kind == Kind::Entry && !w->focusNotified) {
                w->focusNotified = true;
                WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, EN_SETFOCUS), MPFROMHWND(hwnd));
            }
        } else if (e->type() == QEvent::FocusOut) {
            w->focusNotified = false;
        } else if (e->type() == QEvent::KeyPress && w->kind == Kind::ListBox) {
            auto *key = static_cast<QKeyEvent *>(e);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter reports the same LN_ENTER as a double click. The key is then consumed, so
                // the list widget does not act on it as well.
                WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, LN_ENTER), MPFROMHWND(hwnd));
                return true;
            }
        }
        return false;
    }
};

ControlFilter *controlFilter()
{
    // One filter serves every control because it keeps no state of its own; what it needs is in
    // the Window record. It is made on first use and not deleted, so it outlives the controls it
    // watches.
    static ControlFilter *filter = new ControlFilter;
    return filter;
}

// Turns Qt's mnemonic marks back into PM's: "&File" gives "~File", "A && B" gives "A & B", and
// "&&&x" gives "&~x".
QString plainText(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // An ampersand that ends the text has nothing to mark, so it fails the length test and is
        // copied as it is.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&')) out.append(QLatin1Char('~'));
        }
        out.append(text[i]);
    }
    return out;
}

// Sends synchronously, so the control may be gone when this returns; callers must not use `w`
// afterwards.
void notify(Window *w, USHORT code)
{
    WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(w->hwnd));
}

// Scroll bars report what the user asked for; the owner then sets the
// position itself (SBM_SETSCROLLBAR), as on PM, so Qt's own step is undone.
void scrollAction(HWND hwnd, QScrollBar *bar, int action)
{
    Window *w = findWindow(hwnd);
    if (!w) return;
    USHORT cmd;
    // Line and page commands carry the position the owner last set, not the one Qt proposes; only
    // tracking reports a new one.
    USHORT pos = w->sbPos;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: cmd = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: cmd = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: cmd = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: cmd = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderMove:
        cmd = SB_SLIDERTRACK;
        // Qt emits actionTriggered after moving the slider position but before changing the value,
        // so the wanted position must be read from sliderPosition.
        pos = (USHORT)bar->sliderPosition();
        break;
    default: return;
    }
    ULONG msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    WinSendMsg(w->owner, msg, MPFROMSHORT(w->id), MPFROM2SHORT(pos, cmd));
    // Looks the handle up again because the owner may have destroyed the bar during the send.
    // Overwriting the slider position here, before Qt copies it to the value, discards Qt's step:
    // with sbPos 10 and a page of 20 Qt proposes 30, but if the owner sets 25 the bar goes to 25,
    // and if it does nothing the bar stays at 10. Tracking is left alone so that the thumb follows
    // the mouse.
    if (cmd != SB_SLIDERTRACK && findWindow(hwnd)) bar->setSliderPosition(findWindow(hwnd)->sbPos);
}

void sliderReleased(HWND hwnd, QScrollBar *bar)
{
    Window *w = findWindow(hwnd);
    if (!w) return;
    ULONG msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // The owner first gets the position where the thumb was let go, then SB_ENDSCROLL with sbPos,
    // which by then holds whatever the owner set in answer. The lookup between the two sends stops
    // the second if the bar is gone.
    WinSendMsg(w->owner, msg, MPFROMSHORT(w->id), MPFROM2SHORT(bar->sliderPosition(), SB_SLIDERPOSITION));
    if (!findWindow(hwnd)) return;
    WinSendMsg(w->owner, msg, MPFROMSHORT(w->id), MPFROM2SHORT(w->sbPos, SB_ENDSCROLL));
    if (Window *again = findWindow(hwnd)) {
        // Brings the bar to the owner's position, which may differ from where the thumb was
        // dropped. SBM_SETSCROLLBAR leaves the widget alone during a drag, so this is where it
        // catches up.
        QSignalBlocker block(bar);
        bar->setValue(again->sbPos);
    }
}

// Ascending order: letter case ignored first, then exact, so the order is
// total and a list filled this way stays sorted.
int compareItems(const QString &a, const QString &b)
{
    // "apple" and "Apple" tie here, and the exact comparison then puts "Apple" first because 'A'
    // has the lower code.
    int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

// Where a sorted insertion goes: after every item that is not greater
// (a binary search over a list kept in this order).
int sortedPosition(QListWidget *list, const QString &text)
{
    int low = 0, high = list->count();
    while (low < high) {
        int mid = low + (high - low) / 2;
        // Items before `low` are not greater than the text and items from `high` on are greater.
        // Inserting "b" into a, b, b, c tests row 2 (low becomes 3), then row 3 (high becomes 3),
        // and returns 3, after the equal items.
        if (compareItems(list->item(mid)->text(), text) > 0)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The record holds the range and position as the owner set them, and queries answer from it, so
// they are right even while the widget shows something else during a drag.
MRESULT scrollBarMessage(Window *w, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto *bar = static_cast<QScrollBar *>(w->widget);
    switch (msg) {
    case SBM_SETSCROLLBAR:
        w->sbPos = SHORT1FROMMP(mp1);
        w->sbFirst = SHORT1FROMMP(mp2);
        w->sbLast = SHORT2FROMMP(mp2);
        // While the user holds the thumb only the record changes, so the owner's updates do not
        // pull the thumb from under the mouse; sliderReleased applies the position later.
        if (!bar->isSliderDown()) {
            QSignalBlocker block(bar);
            // The range is set before the value because Qt clamps the value to the current range.
            // A last position below the first collapses the range: 5 to 3 becomes 5 to 5.
            bar->setRange(w->sbFirst, w->sbLast > w->sbFirst ? w->sbLast : w->sbFirst);
            bar->setValue(w->sbPos);
        }
        return MRFROMLONG(TRUE);
    case SBM_QUERYPOS: return MRFROMSHORT(w->sbPos);
    case SBM_QUERYRANGE: return MRFROM2SHORT(w->sbFirst, w->sbLast);
    case SBM_SETTHUMBSIZE: {
        USHORT visible = SHORT1FROMMP(mp1);
        QSignalBlocker block(bar);
        bar->setPageStep(visible > 0 ? visible : 1);
        return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(w->hwnd, msg, mp1, mp2);
    }
}

// Rows travel as 16-bit halves and are read as signed, so negative rows can arrive and are checked
// for. Each inserted item has its decoded text for display and, when given, its original bytes for
// LM_QUERYITEMTEXT.
MRESULT listBoxMessage(Window *w, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto *list = static_cast<QListWidget *>(w->widget);
    switch (msg) {
    case LM_INSERTITEM: {
        SHORT where = (SHORT)SHORT1FROMMP(mp1);
        QString text = decodeText((PCSZ)PVOIDFROMMP(mp2));
        // The special values are tested before the range check, which would otherwise take them
        // for rows. A row out of range appends: 7 in a list of 3 items gives row 3.
        int row = where == LIT_END                       ? list->count()
                  : where == LIT_SORTASCENDING           ? sortedPosition(list, text)
                  : (where < 0 || where > list->count()) ? list->count()
                                                         : where;
        // Keeps changes made while filling the list from reaching the owner as LN_SELECT.
        QSignalBlocker block(list);
        list->insertItem(row, text);
        // The item reads back as the bytes it was given (see textBytes).
        if (PCSZ bytes = (PCSZ)PVOIDFROMMP(mp2)) list->item(row)->setData(Qt::UserRole, QByteArray(bytes));
        return MRFROMSHORT(row);
    }
    case LM_QUERYITEMCOUNT: return MRFROMSHORT(list->count());
    case LM_DELETEALL: {
        QSignalBlocker block(list);
        list->clear();
        return MRFROMLONG(TRUE);
    }
    case LM_SELECTITEM: {
        SHORT row = (SHORT)SHORT1FROMMP(mp1);
        BOOL select = SHORT1FROMMP(mp2);
        if (row == LIT_NONE && !select) {
            list->clearSelection();
            return MRFROMLONG(TRUE);
        }
        if (row < 0 || row >= list->count()) return MRFROMLONG(FALSE);
        if (select) {
            // Signals are not blocked here, so a selection changed by the program also sends
            // LN_SELECT. An owner that selects items from its LN_SELECT handler has to expect to
            // be called again.
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            list->scrollToItem(list->item(row));
        } else {
            list->item(row)->setSelected(false);
        }
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
        SHORT after = (SHORT)SHORT1FROMMP(mp1);
        // The search starts behind the given row, so passing back each result walks on through the
        // list: after row 2 it begins at row 3. A negative start begins at row 0.
        for (int i = after < 0 ? 0 : after + 1; i < list->count(); ++i)
            if (list->item(i)->isSelected()) return MRFROMSHORT(i);
        return MRFROMSHORT(LIT_NONE);
    }
    case LM_QUERYITEMTEXT: {
        SHORT row = (SHORT)SHORT1FROMMP(mp1);
        SHORT max = (SHORT)SHORT2FROMMP(mp1);
        char *buffer = (char *)PVOIDFROMMP(mp2);
        if (!buffer || max <= 0) return 0;
        // Ends the buffer before the row is checked, so a bad row leaves an empty string rather
        // than old contents.
        buffer[0] = 0;
        if (row < 0 || row >= list->count()) return 0;
        QByteArray text = list->item(row)->data(Qt::UserRole).toByteArray();
        // `max` counts the terminating zero: with max 5 an 8-byte text yields 4 bytes, the zero
        // goes into buffer[4], and 4 is returned. The cut is made by bytes, so it can fall inside
        // a multi-byte character.
        qsizetype n = text.size() < max - 1 ? text.size() : max - 1;
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
        return MRFROMSHORT(n);
    }
    default: return WinDefWindowProc(w->hwnd, msg, mp1, mp2);
    }
}

MRESULT buttonMessage(Window *w, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto *button = static_cast<QAbstractButton *>(w->widget);
    switch (msg) {
    // Acts like a click by the user: clicked is emitted and the owner is told. Qt ignores it when
    // the button is disabled.
    case BM_CLICK: button->click(); return 0;
    case BM_QUERYCHECK: return MRFROMSHORT(button->isChecked() ? 1 : 0);
    case BM_SETCHECK: {
        // The answer is the state before the change. setChecked does not emit clicked, so the
        // owner gets no BN_CLICKED for its own change.
        BOOL old = button->isChecked();
        button->setChecked(SHORT1FROMMP(mp1) != 0);
        return MRFROMSHORT(old);
    }
    default: return WinDefWindowProc(w->hwnd, msg, mp1, mp2);
    }
}

MRESULT spinMessage(Window *w, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto *spin = static_cast<QSpinBox *>(w->widget);
    switch (msg) {
    case SPBM_SETLIMITS:
        // The message carries the upper limit first, while setRange wants the lower one first.
        spin->setRange((LONG)LONGFROMMP(mp2), (LONG)LONGFROMMP(mp1));
        return MRFROMLONG(TRUE);
    case SPBM_SETCURRENTVALUE: spin->setValue((LONG)LONGFROMMP(mp1)); return MRFROMLONG(TRUE);
    case SPBM_QUERYVALUE: {
        bool ok = false;
        // Reads the text in the field, which may be half typed. An emptied field fails the
        // conversion and counts as invalid, and the spin box's last value is reported instead.
        long typed = spin->cleanText().trimmed().toLong(&ok);
        bool valid = ok && typed >= spin->minimum() && typed <= spin->maximum();
        USHORT how = SHORT2FROMMP(mp2);
        LONG value = spin->value();
        // These two modes also change the field: a valid entry is made the value, an invalid one
        // is replaced. In other modes the field is left as typed and only the result is reported.
        if (how == SPBQ_UPDATEIFVALID || how == SPBQ_ALWAYSUPDATE) {
            if (valid) {
                spin->setValue((int)typed);
                value = (LONG)typed;
            } else {
                spin->setValue(spin->value()); // show the last valid value again
            }
        } else if (valid) {
            value = (LONG)typed;
        }
        // The value is written even when the answer is FALSE, so the caller must look at the
        // result to know whether the typed text was valid.
        if (PLONG out = (PLONG)PVOIDFROMMP(mp1)) *out = value;
        return MRFROMLONG(valid ? TRUE : FALSE);
    }
    default: return WinDefWindowProc(w->hwnd, msg, mp1, mp2);
    }
}

} // namespace

// The procedure each new control starts with. It answers 0 once the record or widget is gone;
// messages a kind does not handle itself go on to WinDefWindowProc.
MRESULT controlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget) return 0;
    switch (w->kind) {
    case Kind::ScrollBar: return scrollBarMessage(w, msg, mp1, mp2);
    case Kind::ListBox: return listBoxMessage(w, msg, mp1, mp2);
    case Kind::Button:
    case Kind::CheckBox: return buttonMessage(w, msg, mp1, mp2);
    case Kind::Spin: return spinMessage(w, msg, mp1, mp2);
    case Kind::Entry:
        if (msg == EM_SETTEXTLIMIT) {
            USHORT limit = SHORT1FROMMP(mp1);
            // A limit of 0 gives 32767, Qt's own default. Qt counts UTF-16 units here, not bytes.
            static_cast<QLineEdit *>(w->widget)->setMaxLength(limit > 0 ? limit : 32767);
            return MRFROMLONG(TRUE);
        }
        if (msg == WM_CHAR) {
            auto *entry = static_cast<EntryWidget *>(w->widget);
            // Set while route is sending: the original event is used because it still has the key
            // code and modifiers that a WM_CHAR would have to be translated back into.
            if (deliveringKey) {
                // route marked the event ignored. It is accepted first because Qt's handler only
                // calls ignore on keys it does not want, so the flag then tells whether the field
                // used the key.
                deliveringKey->accept();
                entry->deliver(deliveringKey);
                return MRFROMLONG(deliveringKey->isAccepted());
            }
            // A key made up by a program: give it to the field as a key event.
            USHORT fs = SHORT1FROMMP(mp1);
            QString text;
            if ((fs & KC_CHAR) && SHORT1FROMMP(mp2)) text = QChar(SHORT1FROMMP(mp2));
            // Qt's codes for letters are those of the capitals, so 'a' is sent as key 0x41 with
            // the text "a". A message without a character gives key 0 and no text.
            QKeyEvent e((fs & KC_KEYUP) ? QEvent::KeyRelease : QEvent::KeyPress,
                        text.isEmpty() ? 0 : text[0].toUpper().unicode(), Qt::NoModifier, text);
            entry->deliver(&e);
            return MRFROMLONG(e.isAccepted());
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Returns null for an unknown class, before a record is made. `parent` and `cls` must not be null;
// `text` and `font` may be.
Window *createControl(Window *parent, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                      HWND owner, ULONG id, PCSZ font)
{
    QWidget *pw = parent->widget;
    QString label = decodeText(text);
    QWidget *widget = nullptr;
    Window *w = nullptr;
    // The record is made before the signals are connected, because the callbacks capture its
    // handle.
    auto make = [&](Kind k) { w = newWindow(k); };
    if (std::strcmp(cls, WC_SCROLLBAR) == 0) {
        make(Kind::ScrollBar);
        auto *bar = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, pw);
        bar->setRange(0, 0);
        HWND h = w->hwnd;
        QObject::connect(bar, &QAbstractSlider::actionTriggered,
                         [h, bar](int action) { scrollAction(h, bar, action); });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, [h, bar] { sliderReleased(h, bar); });
        bar->setFocusPolicy(Qt::NoFocus);
        widget = bar;
    } else if (std::strcmp(cls, WC_STATIC) == 0) {
        // The low byte of the style selects the kind of static control; the alignment flags are
        // tested separately.
        if ((style & 0xFF) == SS_GROUPBOX) {
            make(Kind::GroupBox);
            widget = new QGroupBox(label, pw);
        } else {
            make(Kind::Static);
            auto *l = new QLabel(label, pw);
            // Without this QLabel would guess the format and could show text that looks like
            // markup as rich text.
            l->setTextFormat(Qt::PlainText);
            Qt::Alignment a = (style & DT_CENTER)  ? Qt::AlignHCenter
                              : (style & DT_RIGHT) ? Qt::AlignRight
                                                   : Qt::AlignLeft;
            // Wrapped text starts at the top and DT_BOTTOM is then not looked at; a single line is
            // centred vertically unless DT_BOTTOM is set.
            if (style & DT_WORDBREAK)
                a |= Qt::AlignTop;
            else
                a |= (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignVCenter;
            l->setAlignment(a);
            l->setWordWrap((style & DT_WORDBREAK) != 0);
            widget = l;
        }
        widget->setFocusPolicy(Qt::NoFocus);
    } else if (std::strcmp(cls, WC_ENTRYFIELD) == 0) {
        make(Kind::Entry);
        auto *e = new EntryWidget(pw);
        e->hwnd = w->hwnd;
        e->setText(label);
        e->setFrame((style & ES_MARGIN) != 0);
        widget = e;
    } else if (std::strcmp(cls, WC_LISTBOX) == 0) {
        make(Kind::ListBox);
        auto *list = new QListWidget(pw);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        HWND h = w->hwnd;
        QObject::connect(list, &QListWidget::itemSelectionChanged, [h] {
            if (Window *lw = findWindow(h)) notify(lw, LN_SELECT);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [h](QListWidgetItem *) {
            if (Window *lw = findWindow(h)) notify(lw, LN_ENTER);
        });
        widget = list;
    } else if (std::strcmp(cls, WC_BUTTON) == 0) {
        // Only BS_CHECKBOX makes a check box; any other button type becomes a push button.
        ULONG kindBits = style & 0x000F;
        HWND h = w ? w->hwnd : 0;
        if (kindBits == BS_CHECKBOX) {
            make(Kind::CheckBox);
            h = w->hwnd;
            QCheckBox *box = new PlainCheckBox(mnemonicText(label), pw);
            QObject::connect(box, &QAbstractButton::clicked, [h] {
                if (Window *bw = findWindow(h)) notify(bw, BN_CLICKED);
            });
            widget = box;
        } else {
            make(Kind::Button);
            h = w->hwnd;
            auto *button = new QPushButton(mnemonicText(label), pw);
            button->setAutoDefault(false);
            button->setDefault((style & BS_DEFAULT) != 0);
            QObject::connect(button, &QAbstractButton::clicked, [h] {
                // Posted, not sent, so the command is handled after Qt has finished with the
                // click; the handler may then close the window that holds the button.
                if (Window *bw = findWindow(h))
                    WinPostMsg(bw->owner, WM_COMMAND, MPFROMSHORT(bw->id),
                               MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            });
            widget = button;
        }
    } else if (std::strcmp(cls, WC_SPINBUTTON) == 0) {
        make(Kind::Spin);
        auto *spin = new QSpinBox(pw);
        // Accepts 0 to the largest 32-bit signed value until SPBM_SETLIMITS narrows it.
        spin->setRange(0, 0x7FFFFFFF);
        widget = spin;
    } else {
        return nullptr;
    }
    w->proc = controlProc;
    w->style = style;
    w->id = (USHORT)id;
    w->parent = parent->hwnd;
    w->owner = owner ? owner : parent->hwnd;
    w->widget = widget;
    // The bytes as given are kept beside the decoded text, since decoding need not be reversible;
    // a null text is stored as empty.
    w->textBytes = text ? text : "";
    w->textShown = label;
    w->x = x, w->y = y, w->cx = cx, w->cy = cy;
    widget->setProperty("pmHwnd", (qulonglong)w->hwnd);
    widget->installEventFilter(controlFilter());
    if (style & WS_DISABLED) widget->setEnabled(false);
    // Scroll bars and static controls were given NoFocus above, and the test keeps WS_TABSTOP from
    // putting them into the tab order.
    if ((style & WS_TABSTOP) && widget->focusPolicy() != Qt::NoFocus) widget->setFocusPolicy(Qt::StrongFocus);
    if (font) widget->setFont(fontFromNameSize(font));
    parent->children.push_back(w->hwnd);
    // placeWidget gets nothing but the record, so the position, parent and widget must be stored
    // before this call.
    placeWidget(w);
    // Qt shows a child along with its parent unless it was hidden explicitly, so a control without
    // WS_VISIBLE needs this call.
    if (!(style & WS_VISIBLE)) widget->hide();
    return w;
}

// Button texts are converted to Qt's mnemonic marks. A spin button takes text that is no number as
// 0, which Qt then clamps: with limits 5 to 20, "abc" shows 5.
void setControlText(Window *w, const QString &text)
{
    switch (w->kind) {
    case Kind::Static: static_cast<QLabel *>(w->widget)->setText(text); break;
    case Kind::GroupBox: static_cast<QGroupBox *>(w->widget)->setTitle(text); break;
    case Kind::Entry: static_cast<QLineEdit *>(w->widget)->setText(text); break;
    case Kind::Button:
    case Kind::CheckBox: static_cast<QAbstractButton *>(w->widget)->setText(mnemonicText(text)); break;
    case Kind::Spin: static_cast<QSpinBox *>(w->widget)->setValue(text.toInt()); break;
    default: w->widget->setWindowTitle(text); break;
    }
}

// Reads the widget rather than the record, so it includes what the user typed. For a spin button
// that is the text in the field, which need not be a valid value yet.
QString controlText(const Window *w)
{
    switch (w->kind) {
    case Kind::Static: return static_cast<QLabel *>(w->widget)->text();
    case Kind::GroupBox: return static_cast<QGroupBox *>(w->widget)->title();
    case Kind::Entry: return static_cast<QLineEdit *>(w->widget)->text();
    case Kind::Button:
    case Kind::CheckBox: return plainText(static_cast<QAbstractButton *>(w->widget)->text());
    case Kind::Spin: return static_cast<QSpinBox *>(w->widget)->cleanText();
    default: return w->widget->windowTitle();
    }
}

void applyPresParams(Window *w)
{
    if (!w->widget) return;
    // Starts from the current palette, so a colour that was not set keeps its present value.
    QPalette pal = w->widget->palette();
    if (w->hasForeground) {
        QColor c = colourOf(w->foreground);
        // Widgets draw their text with different palette roles, so the colour is given to the
        // three that the controls here use.
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        pal.setColor(QPalette::ButtonText, c);
    }
    if (w->hasBackground) {
        QColor c = colourOf(w->background);
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        // Qt does not fill a child widget's background by default; without this the parent would
        // show through where the widget does not paint itself.
        w->widget->setAutoFillBackground(true);
    }
    w->widget->setPalette(pal);
    w->widget->update();
}

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam)
{
    Window *w = findWindow(hwnd);
    if (!w || !w->widget || !pbParam) {
        setLastError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (id) {
    case PP_FOREGROUNDCOLORINDEX:
        if (cbParam < sizeof(LONG)) return FALSE;
        // Copied bytewise because the caller's pointer has no type and need not be aligned for a
        // LONG.
        std::memcpy(&w->foreground, pbParam, sizeof(LONG));
        w->hasForeground = true;
        applyPresParams(w);
        return TRUE;
    case PP_BACKGROUNDCOLORINDEX:
        if (cbParam < sizeof(LONG)) return FALSE;
        std::memcpy(&w->background, pbParam, sizeof(LONG));
        w->hasBackground = true;
        applyPresParams(w);
        return TRUE;
    case PP_FONTNAMESIZE: {
        // Takes at most cbParam bytes and then cuts at the first zero, so the name may come with
        // or without a terminator: "10.Courier" passed as 11 bytes ends up as 10 characters.
        std::string text((const char *)pbParam, cbParam);
        text.resize(std::strlen(text.c_str()));
        w->widget->setFont(fontFromNameSize(text.c_str()));
        return TRUE;
    }
    default: setLastError(PMERR_INVALID_PARAMETER); return FALSE;
    }
}

// Asks the widget style where it would draw the thumb and the trough for the bar's present state.
// Either result pointer may be null.
BOOL pmtestScrollBarParts(HWND hwndScrollBar, PRECTL thumb, PRECTL trough)
{
    Window *w = findWindow(hwndScrollBar);
    if (!w || w->kind != Kind::ScrollBar || !w->widget) return FALSE;
    auto *bar = static_cast<QScrollBar *>(w->widget);
    QStyleOptionSlider option;
    // The option is filled in by hand because QScrollBar's own initStyleOption is protected. The
    // fields must match the bar's state, or the rectangles would differ from what is on the
    // screen.
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    QStyle *style = bar->style();
    QRect slider = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    if (thumb) *thumb = pmRect(w, slider);
    if (trough) *trough = pmRect(w, groove);
    return TRUE;
}
