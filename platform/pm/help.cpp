// The help manager: a help instance reads the help library (a text file of
// Velk's own format, below), finds panels through the help table, and shows
// them in a help window whose links lead to other panels or, for an inform
// link, send HM_INFORM to the window help was asked for.
//
// Help library format (UTF-8 text):
//   # a comment line
//   .panel 401 Title of the panel
//   Paragraph text; a blank line starts a new paragraph.
//   [[404|text of a link to panel 404]]  [[inform:1|text of an inform link]]
// The library is looked for beside the program, in ../share/velk and in
// ../../share/velk relative to it (the build tree and the installed layout).
#include "platform/pm/pmprivate.h"
#include "resources/resources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The panel help for help shows; the library holds it under this number.
const USHORT helpForHelpPanel = 1;

// Kept in the order the links stand in the text, so that pmtestFollowHelpLink can follow one by
// its index without a click in the browser.
struct Link {
    QString target; // "404" or "inform:1"
    QString text;
};

// One panel in parallel forms: html is what the browser shows, plain is the same text without
// markup for pmtestHelpText. The title stays unescaped here and is escaped where html is built
// from it.
struct Panel {
    QString title;
    QString html;
    QString plain;
    std::vector<Link> links;
};

// All that belongs to one help instance. The instances map holds the pointer, and
// WinDestroyHelpInstance deletes it.
struct HelpState {
    const HELPTABLE *table = nullptr;
    QString title;
    std::map<USHORT, Panel> panels;
    bool libraryFound = false;
    bool showPanelId = false;
    QPointer<QWidget> window; // a modal dialog may own it for a while
    // A child of window, as back is; makeWindow sets both again whenever it builds a window.
    QTextBrowser *browser = nullptr;
    // 0 stands for the index, and is also the value before anything was shown.
    USHORT shown = 0;
    std::vector<USHORT> history; // panels shown before, for Back
    QPushButton *back = nullptr;
    HWND askedBy = 0;    // the window whose help is shown (gets HM_INFORM)
    bool placed = false; // placed beside the main window (then the user's)
};

// Help windows refer to their state by handle through this map. It is ordered by handle, so its
// first entry, the fallback in helpInstanceFor, is the lowest handle.
std::map<HWND, HelpState *> instances;

HelpState *stateOf(HWND hwnd)
{
    auto it = instances.find(hwnd);
    return it == instances.end() ? nullptr : it->second;
}

QString findLibrary(const QString &name)
{
    QString dir = QCoreApplication::applicationDirPath();
    const QString candidates[] = {dir + "/" + name, dir + "/../share/velk/" + name,
                                  dir + "/../../share/velk/" + name};
    for (const QString &path : candidates)
        if (QFile::exists(path)) return QDir::cleanPath(path);
    return QString();
}

// Adds the collected paragraph to the panel and empties it for the next one. "See [[404|Saving]]
// now" becomes "See Saving now" in plain, the same words with an anchor to 404 in html, and one
// Link with target "404" and text "Saving".
void finishParagraph(Panel &panel, QString &paragraph)
{
    // Several blank lines in a row, or a blank line before the next .panel, come here with nothing
    // collected and must not add an empty paragraph.
    if (paragraph.isEmpty()) return;
    // Target and text need at least one character each, and neither may hold a ']'. Brackets that
    // don't fit the pattern stay in the paragraph as ordinary text.
    static const QRegularExpression link(QStringLiteral("\\[\\[([^|\\]]+)\\|([^\\]]+)\\]\\]"));
    QString html, plain;
    int at = 0;
    auto it = link.globalMatch(paragraph);
    while (it.hasNext()) {
        QRegularExpressionMatch m = it.next();
        // The match positions count in the raw paragraph, so each stretch is cut out first and
        // escaped afterwards; escaping the whole paragraph beforehand would also alter the link
        // targets.
        html += paragraph.mid(at, m.capturedStart() - at).toHtmlEscaped();
        plain += paragraph.mid(at, m.capturedStart() - at);
        QString target = m.captured(1).trimmed(), text = m.captured(2);
        // Both values go into one arg call, which fills the two places in a single pass; with
        // chained calls a "%2" inside the target would be replaced too.
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
        plain += text;
        panel.links.push_back(Link{target, text});
        at = m.capturedEnd();
    }
    html += paragraph.mid(at).toHtmlEscaped();
    plain += paragraph.mid(at);
    panel.html += QStringLiteral("<p>") + html + QStringLiteral("</p>");
    panel.plain += plain + QLatin1Char('\n');
    paragraph.clear();
}

// Fills state->panels line by line. If the file can't be opened, libraryFound stays false and
// display says the library is missing, not the panel.
void readLibrary(HelpState *state, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    state->libraryFound = true;
    QTextStream in(&file);
    Panel *panel = nullptr;
    QString paragraph;
    while (!in.atEnd()) {
        QString line = in.readLine();
        // A comment line inside a paragraph is dropped without ending the paragraph.
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1String(".panel "))) {
            // The text collected so far belongs to the previous panel, so it must be stored before
            // `panel` moves on.
            if (panel) finishParagraph(*panel, paragraph);
            QString rest = line.mid(7).trimmed();
            int space = rest.indexOf(QLatin1Char(' '));
            // "401 Title of the panel" has its first blank at 3, which gives the number 401 and
            // the rest as title. Number 0 is taken by the index that showIndex builds.
            USHORT id = (USHORT)rest.left(space < 0 ? rest.size() : space).toUInt();
            // Pointers to map elements stay valid when more panels are inserted. A number that
            // occurs twice continues the same panel: its text is appended and the later title
            // wins.
            panel = &state->panels[id];
            panel->title = space < 0 ? QString() : rest.mid(space + 1).trimmed();
            continue;
        }
        if (!panel) continue;
        // Lines are trimmed and joined by one blank, so a link whose text runs over a line end is
        // still whole when finishParagraph looks for it.
        if (line.trimmed().isEmpty())
            finishParagraph(*panel, paragraph);
        else
            paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
    }
    // The last paragraph may end with the file, with no blank line to close it.
    if (panel) finishParagraph(*panel, paragraph);
}

// Declared ahead because the window's buttons and links call these, while they in turn reach
// makeWindow through display.
void follow(HWND instance, const QString &target);
void goBack(HWND instance);
void showIndex(HWND instance, bool remember = true);

// Escape closes the help window, as it closes other windows of its kind.
// The text and the buttons leave the key to the window, which sees it
// whichever of them has the focus.
class HelpWindowKeys : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        static_cast<QWidget *>(object)->close();
        return true;
    }
};

void makeWindow(HWND instance, HelpState *state)
{
    if (state->window) return;
    state->window = new QWidget(nullptr, Qt::Window);
    state->window->installEventFilter(new HelpWindowKeys(state->window));
    state->window->setWindowTitle(state->title);
    state->window->resize(520, 420);
    auto *layout = new QVBoxLayout(state->window);
    auto *buttons = new QHBoxLayout;
    state->back = new QPushButton(QStringLiteral("&Back"), state->window);
    auto *index = new QPushButton(QStringLiteral("&Index"), state->window);
    buttons->addWidget(state->back);
    buttons->addWidget(index);
    buttons->addStretch();
    layout->addLayout(buttons);
    QObject::connect(state->back, &QPushButton::clicked, [instance] { goBack(instance); });
    QObject::connect(index, &QPushButton::clicked, [instance] { showIndex(instance, true); });
    state->browser = new QTextBrowser(state->window);
    state->browser->setOpenLinks(false);
    layout->addWidget(state->browser);
    QObject::connect(state->browser, &QTextBrowser::anchorClicked,
                     [instance](const QUrl &url) { follow(instance, url.toString()); });
}

// Where the help window first opens: beside the main window where the
// screen has room for it (right, else left), else over the main window's
// right part, below its menu bar, which stays in view; on the screen's
// middle when there is no main window.
void placeHelpWindow(QWidget *window)
{
    QWidget *main = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != window)
            if (Window *w = findWindow(hwndOfWidget(top)); w && w->kind == Kind::Frame) {
                main = top;
                break;
            }
    QScreen *screen = main ? main->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Decorations: what the main window's frame adds to its contents.
    QSize extra = main ? main->frameGeometry().size() - main->geometry().size() : QSize(0, 0);
    // The help window has no frame to measure before it is shown, so it is assumed to get the main
    // window's: 520 x 420 with 10 x 30 of decorations needs 530 x 450.
    QSize size = (window->size() + extra).boundedTo(area.size());
    QPoint place;
    if (!main) {
        place = area.center() - QPoint(size.width() / 2, size.height() / 2);
    } else {
        QRect frame = main->frameGeometry();
        int below = frame.top();
        if (auto *mainWindow = qobject_cast<QMainWindow *>(main))
            if (QWidget *bar = mainWindow->menuWidget())
                below = bar->mapToGlobal(QPoint(0, bar->height())).y();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide, a main
        // window at 100 that is 800 wide leaves 900 to 1430 for a help window of 530. If it is
        // 1500 wide, neither side has room, and the help window goes over it at 1600 - 530 = 1070.
        if (frame.right() + 1 + size.width() <= area.right() + 1)
            place = QPoint(frame.right() + 1, frame.top());
        else if (frame.left() - size.width() >= area.left())
            place = QPoint(frame.left() - size.width(), frame.top());
        else
            place = QPoint(frame.right() + 1 - size.width(), below);
        // Over the main window it must not reach up onto the menu bar.
        int top =
            place.x() < frame.right() + 1 && place.x() + size.width() > frame.left() ? below : area.top();
        // First up from the screen's bottom, then down to the upper limit, which wins by cutting
        // the height. With the bottom at 1080, the limit at 700 and a height of 450, y goes from
        // 700 to 630 and back to 700, and the height becomes 380.
        if (place.y() + size.height() > area.bottom() + 1) place.setY(area.bottom() + 1 - size.height());
        if (place.y() < top) {
            place.setY(top);
            size.setHeight(std::min(size.height(), area.bottom() + 1 - top));
        }
    }
    if (place.x() + size.width() > area.right() + 1) place.setX(area.right() + 1 - size.width());
    if (place.x() < area.left()) place.setX(area.left());
    if (place.y() < area.top()) place.setY(area.top());
    // resize takes the size without decorations, so the amount added above comes off again.
    window->resize(size - extra);
    window->move(place); // the frame's corner
}

// Every panel shown passes through here. A number without a panel still opens the window with a
// message and becomes the shown one.
void display(HWND instance, USHORT panelId, bool remember = true)
{
    HelpState *state = stateOf(instance);
    if (!state) return;
    makeWindow(instance, state);
    // Going back passes remember = false, or Back would push the panel it just left. From 401 to
    // 404 the history holds 401; Back removes it, shows 401 and disables the button.
    if (remember && state->window->isVisible() && state->shown != panelId)
        state->history.push_back(state->shown);
    // Opening a hidden window starts afresh, with nothing to go back to.
    if (!state->window->isVisible()) state->history.clear();
    state->back->setEnabled(!state->history.empty());
    QString html;
    auto it = state->panels.find(panelId);
    if (it != state->panels.end()) {
        QString heading = it->second.title.toHtmlEscaped();
        if (state->showPanelId) heading = QString::number(panelId) + QStringLiteral(" ") + heading;
        html = QStringLiteral("<h2>") + heading + QStringLiteral("</h2>") + it->second.html;
    } else if (!state->libraryFound) {
        html = QStringLiteral("<p>The help library could not be found.</p>");
    } else {
        html = QStringLiteral("<p>No help is available for this item.</p>");
    }
    state->browser->setHtml(html);
    state->shown = panelId;
    // A modal dialog blocks every window but its own: the help window then
    // belongs to it for as long as it is shown.
    QWidget *modal = QApplication::activeModalWidget();
    QWidget *wanted = (modal && modal != state->window) ? modal : nullptr;
    if (state->window->parentWidget() != wanted) {
        // setParent hides the window and moves it, so its place is saved and restored here, and
        // the show below is needed even if it was visible before.
        QRect geometry = state->window->geometry();
        state->window->setParent(wanted, Qt::Window);
        state->window->setGeometry(geometry);
    }
    if (!state->placed) {
        placeHelpWindow(state->window);
        state->placed = true;
    }
    state->window->show();
    state->window->raise();
}

// Takes the entry off the history before showing it. Entry 0 goes through showIndex, which builds
// the index anew.
void goBack(HWND instance)
{
    HelpState *state = stateOf(instance);
    if (!state || state->history.empty()) return;
    USHORT previous = state->history.back();
    state->history.pop_back();
    if (previous == 0)
        showIndex(instance, false);
    else
        display(instance, previous, false);
}

// Builds the index as an ordinary panel 0, so that display, Back and the test functions treat it
// like the others. It is emptied first, since each call appends all entries again, in order of
// panel number.
void showIndex(HWND instance, bool remember)
{
    HelpState *state = stateOf(instance);
    if (!state) return;
    Panel &index = state->panels[0];
    index.title = QStringLiteral("Help index");
    index.html.clear();
    index.plain.clear();
    index.links.clear();
    for (auto &entry : state->panels) {
        if (entry.first == 0) continue;
        QString target = QString::number(entry.first);
        index.html +=
            QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(target, entry.second.title.toHtmlEscaped());
        index.plain += entry.second.title + QLatin1Char('\n');
        index.links.push_back(Link{target, entry.second.title});
    }
    display(instance, 0, remember);
}

// "inform:1" sends HM_INFORM with 1 and leaves the shown panel alone; "404" displays panel 404.
void follow(HWND instance, const QString &target)
{
    HelpState *state = stateOf(instance);
    if (!state) return;
    if (target.startsWith(QLatin1String("inform:"))) {
        USHORT id = (USHORT)target.mid(7).toUInt();
        // The window that asked may have been closed while the help window stayed open.
        HWND to = findWindow(state->askedBy) ? state->askedBy : activeTopWindow();
        if (to) WinSendMsg(to, HM_INFORM, MPFROMSHORT(id), 0);
        return;
    }
    display(instance, (USHORT)target.toUInt());
}

MRESULT helpProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HelpState *state = stateOf(hwnd);
    if (!state) return 0;
    switch (msg) {
    case HM_DISPLAY_HELP:
        // Both parameters zero ask for help on help itself; otherwise the low half of mp1 is the
        // panel number.
        if (LONGFROMMP(mp1) == 0 && LONGFROMMP(mp2) == 0)
            display(hwnd, helpForHelpPanel);
        else
            display(hwnd, SHORT1FROMMP(mp1));
        return 0;
    case HM_EXT_HELP: {
        HWND top = activeTopWindow();
        Window *w = findWindow(top);
        if (!w) return 0;
        state->askedBy = top;
        // Item 0 asks for the window's general panel. Without one, nothing is shown.
        if (USHORT panel = pmHelpPanelFor(state->table, w->id, 0)) display(hwnd, panel);
        return 0;
    }
    case HM_KEYS_HELP: {
        HWND top = activeTopWindow();
        if (!top) return 0;
        state->askedBy = top;
        // The window itself names its keys panel in the reply; 0 means it has none.
        if (USHORT panel = SHORT1FROMMR(WinSendMsg(top, HM_QUERY_KEYS_HELP, 0, 0))) display(hwnd, panel);
        return 0;
    }
    case HM_HELP_INDEX: showIndex(hwnd); return 0;
    default: return 0;
    }
}

} // namespace

// Looks up the panel for an item, falling back to the window's general panel; 0 means none. The
// table ends at an entry with window 0, and the first entry for the window decides.
USHORT pmHelpPanelFor(const HELPTABLE *table, USHORT idWindow, USHORT idItem)
{
    if (!table) return 0;
    for (const HELPTABLE *entry = table; entry->idAppWindow; ++entry) {
        if (entry->idAppWindow != idWindow) continue;
        const HELPSUBTABLE *sub = entry->phstHelpSubTable;
        // sub[0] is the length of each entry, and the entries follow it up to one starting with 0.
        // In {2, 10, 401, 20, 402, 0}, item 20 is found on the second step and gives 402. Under 2
        // there is no place for a panel number, and 0 would never advance.
        if (idItem && sub && sub[0] >= 2)
            for (const HELPSUBTABLE *p = sub + 1; *p; p += sub[0])
                if (p[0] == idItem) return p[1];
        return entry->idExtPanel;
    }
    return 0;
}

// An instance is made even when the library isn't found; ulReturnCode is then 1. A table passed by
// pointer is not copied, so it must outlive the instance.
HWND WinCreateHelpInstance(HAB, PHELPINIT init)
{
    if (!init) {
        setLastError(PMERR_INVALID_PARAMETER);
        return 0;
    }
    auto *state = new HelpState;
    std::uintptr_t table = (std::uintptr_t)init->phtHelpTable;
    // The table field may carry a resource number instead of an address, marked by ones in bits 16
    // to 31 and nothing above: 0xFFFF0005 means help table 5.
    if ((table & 0xFFFF0000u) == 0xFFFF0000u && (table >> 32) == 0)
        state->table = findHelpTableResource((ULONG)(table & 0xFFFF));
    else
        state->table = init->phtHelpTable;
    state->title = decodeText(init->pszHelpWindowTitle);
    state->showPanelId = init->fShowPanelId == CMIC_SHOW_PANEL_ID;
    QString path = findLibrary(decodeText(init->pszHelpLibraryName));
    if (!path.isEmpty()) readLibrary(state, path);
    init->ulReturnCode = state->libraryFound ? 0 : 1;
    Window *w = newWindow(Kind::HelpInstance);
    w->proc = helpProc;
    w->parent = HWND_OBJECT;
    instances[w->hwnd] = state;
    return w->hwnd;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance)
{
    HelpState *state = stateOf(hwndHelpInstance);
    Window *w = findWindow(hwndHelpInstance);
    if (!state || !w) return FALSE;
    // The browser and the buttons are the window's children and go with it, even while a dialog
    // owns the window.
    delete state->window;
    delete state;
    instances.erase(hwndHelpInstance);
    forgetWindow(w);
    delete w;
    return TRUE;
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwnd)
{
    Window *w = findWindow(hwnd);
    // A zero instance is accepted and removes the association; a handle that is no live instance
    // is refused.
    if (!w || (hwndHelpInstance && !stateOf(hwndHelpInstance))) return FALSE;
    w->helpInstance = hwndHelpInstance;
    return TRUE;
}

// The help instance for a window: its own, else its owner's, else the only one.
HWND helpInstanceFor(HWND hwnd)
{
    // The limit ends the climb even if owners form a circle.
    for (int depth = 0; depth < 8; ++depth) {
        Window *w = findWindow(hwnd);
        if (!w) break;
        // A window may still hold the handle of a destroyed instance, so it counts only while its
        // state exists.
        if (w->helpInstance && stateOf(w->helpInstance)) return w->helpInstance;
        hwnd = w->owner ? w->owner : (w->parent != HWND_DESKTOP ? w->parent : 0);
    }
    return instances.empty() ? 0 : instances.begin()->first;
}

// A window without an entry of its own in the help table (the About box)
// shows the help of the window that owns it, the main window's general
// panel.
void helpForWindow(HWND hwndTop, USHORT idItem)
{
    Window *w = findWindow(hwndTop);
    HWND instance = helpInstanceFor(hwndTop);
    HelpState *state = stateOf(instance);
    if (!w || !state) return;
    // Stays the window help was asked for, even when the panel comes from one of its owners, so
    // inform links reach the asking window.
    state->askedBy = hwndTop;
    for (int depth = 0; w && depth < 8; ++depth) {
        if (USHORT panel = pmHelpPanelFor(state->table, w->id, idItem)) {
            display(instance, panel);
            return;
        }
        w = findWindow(w->owner);
        // The item number means something only in the window first asked; its owners are asked for
        // their general panel.
        idItem = 0;
    }
}

void helpForMenuItem(HWND hwndFrame, USHORT idItem)
{
    helpForWindow(hwndFrame, idItem);
}

// Must run before the dialog is destroyed, because Qt deletes a widget's children with it.
// WinFileDlg calls it right after exec, while its dialog still exists.
void helpWindowOwnerClosing(QWidget *dialog)
{
    for (auto &entry : instances) {
        QWidget *window = entry.second->window;
        if (window && window->parentWidget() == dialog) {
            bool visible = window->isVisible();
            QRect geometry = window->geometry();
            window->setParent(nullptr, Qt::Window);
            window->setGeometry(geometry);
            // setParent has hidden the window, so one that was open is shown again.
            if (visible) window->show();
        }
    }
}

// 0 means no visible help window, but also that the index is shown.
USHORT pmtestHelpPanel(HWND hwndHelpInstance)
{
    HelpState *state = stateOf(hwndHelpInstance);
    return (state && state->window && state->window->isVisible()) ? state->shown : 0;
}

// Copies the title, a newline and the plain text, at most cchMax - 1 bytes, and always ends them
// with a zero: with cchMax 10, a text of 25 bytes gives 9. Returns the count without the zero.
LONG pmtestHelpText(HWND hwndHelpInstance, LONG cchMax, PSZ buffer)
{
    HelpState *state = stateOf(hwndHelpInstance);
    if (!state || !buffer || cchMax <= 0) return 0;
    auto it = state->panels.find(state->shown);
    std::string text =
        it == state->panels.end() ? std::string() : encodeText(it->second.title + "\n" + it->second.plain);
    LONG n = (LONG)text.size() < cchMax - 1 ? (LONG)text.size() : cchMax - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

// n counts from 0 in the order of the text; on the index it picks the n-th panel listed.
BOOL pmtestFollowHelpLink(HWND hwndHelpInstance, ULONG n)
{
    HelpState *state = stateOf(hwndHelpInstance);
    if (!state) return FALSE;
    auto it = state->panels.find(state->shown);
    if (it == state->panels.end() || n >= it->second.links.size()) return FALSE;
    follow(hwndHelpInstance, it->second.links[n].target);
    return TRUE;
}

BOOL pmtestHelpBack(HWND hwndHelpInstance)
{
    HelpState *state = stateOf(hwndHelpInstance);
    if (!state || !state->back || !state->back->isEnabled()) return FALSE;
    state->back->click();
    return TRUE;
}

// Gives the rectangle without decorations, with y counted upwards from the bottom of the primary
// screen: on a height of 1080, a window with top 100 and height 420 has its bottom at 560 and its
// top at 980.
BOOL pmtestHelpWindowRect(HWND hwndHelpInstance, PRECTL prcl)
{
    HelpState *state = stateOf(hwndHelpInstance);
    if (!state || !state->window || !state->placed || !prcl) return FALSE;
    QScreen *screen = QGuiApplication::primaryScreen();
    int height = screen ? screen->geometry().height() : 768;
    QRect g = state->window->geometry();
    *prcl = RECTL{g.left(), height - (g.top() + g.height()), g.left() + g.width(), height - g.top()};
    return TRUE;
}
