// Painting into a client window's backing image: presentation spaces, the
// update region, colours, text, lines, rectangles and scrolling; and the
// display fonts.
//
// Every drawing call paints into the image at once, clipped to the
// presentation space's region, and asks Qt to copy the changed part to the
// screen; Qt's paint event never draws anything of its own.
#include "platform/pm/pmprivate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

struct PresentationSpace {
    HWND hwnd = 0;
    bool paint = false; // made by WinBeginPaint
    bool clipped = false;
    QRegion clip; // Qt coordinates of the image
    LONG colour = CLR_NEUTRAL;
    LONG backColour = CLR_BACKGROUND;
    bool rgb = false; // colour and backColour are RGB values (LCOLF_RGB)
    POINTL position{0, 0};
    std::map<LONG, QFont> fonts;
    QFont current;
    // The painter on the window's image, from the space's first drawing to
    // its end: one paint fills hundreds of rectangles (the overview strip),
    // and a painter made for each cost milliseconds.
    std::unique_ptr<QPainter> painter;
    // What a paint (WinBeginPaint) has drawn so far: the screen is told
    // once, at WinEndPaint, rather than for each of its fills.
    QRect drawn;
};

std::set<PresentationSpace *> spaces;

PresentationSpace *spaceOf(HPS hps)
{
    auto *ps = reinterpret_cast<PresentationSpace *>(hps);
    return spaces.count(ps) ? ps : nullptr;
}

Window *imageWindow(PresentationSpace *ps)
{
    Window *w = findWindow(ps->hwnd);
    return (w && w->kind == Kind::Client) ? w : nullptr;
}

// The space's painter on the window's image, clipped to the space; made at
// its first use. Whoever changes the painter's state (a clip, a transform)
// saves and restores it.
QPainter &painterOf(PresentationSpace *ps, Window *w)
{
    if (!ps->painter) {
        ps->painter = std::make_unique<QPainter>(&w->image);
        if (ps->clipped) ps->painter->setClipRegion(ps->clip);
    }
    return *ps->painter;
}

void endPainter(PresentationSpace *ps)
{
    if (ps->painter) ps->painter->end();
    ps->painter.reset();
}

// Ends the painters of every space on `w`: before its image is replaced or
// its pixels are moved by another painter. A space that draws again makes
// a new one.
void endPaintersOn(Window *w)
{
    for (PresentationSpace *ps : spaces)
        if (ps->hwnd == w->hwnd) endPainter(ps);
}

void updateScreen(Window *w, const QRect &r)
{
    if (w->widget) w->widget->update(r);
}

// `r` of the image was drawn through `ps`.
void noteDrawn(PresentationSpace *ps, Window *w, const QRect &r)
{
    if (ps->paint)
        ps->drawn |= r;
    else
        updateScreen(w, r);
}

HPS newSpace(Window *w)
{
    auto *ps = new PresentationSpace;
    ps->hwnd = w->hwnd;
    ps->current = defaultFixedFont();
    spaces.insert(ps);
    return reinterpret_cast<HPS>(ps);
}

} // namespace

// What a test gives as the desktop's fixed-pitch font setting.
static bool desktopOverridden = false;
static QFont desktopOverride;

QFont defaultFixedFont()
{
    QFont f = desktopOverridden ? desktopOverride : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

QFont fontFromNameSize(PCSZ nameSize)
{
    QFont f;
    if (!nameSize) return f;
    const char *dot = std::strchr(nameSize, '.');
    if (!dot) return f;
    int size = std::atoi(nameSize);
    f = QFont(decodeText(dot + 1));
    if (size > 0) f.setPointSize(size);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

QRect imageRect(const Window *w)
{
    qreal ratio = w->image.devicePixelRatio();
    return QRect(0, 0, qRound(w->image.width() / ratio), qRound(w->image.height() / ratio));
}

// The image is made at the device pixel ratio of the screen the window is
// on: cx by cy device-independent pixels hold cx * ratio by cy * ratio
// device pixels, and every painter on it draws at that resolution.
void resizeBackingImage(Window *w, int cx, int cy)
{
    endPaintersOn(w); // a painter would go on drawing into the old image
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    qreal ratio = w->widget ? w->widget->devicePixelRatioF() : 1.0;
    if (ratio <= 0) ratio = 1.0;
    QImage image(qCeil(cx * ratio), qCeil(cy * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(colourOf(CLR_BACKGROUND));
    bool sameRatio = w->image.isNull() || w->image.devicePixelRatio() == ratio;
    int dy = cy - imageRect(w).height();
    if (!w->image.isNull()) {
        QPainter p(&image);
        p.drawImage(QPointF(0, dy), w->image); // PM keeps the bottom-left corner in place
    }
    w->image = image;
    QRegion full(0, 0, cx, cy);
    w->invalid = w->invalid.translated(0, dy) & full;
    // Pixels brought over from another resolution are only a stopgap.
    if ((w->classStyle & CS_SIZEREDRAW) || !sameRatio) invalidateWindow(w, full, false);
}

void invalidateWindow(Window *w, const QRegion &region, bool children)
{
    if (w->kind == Kind::Client) {
        QRegion r = region & QRegion(imageRect(w));
        if (!r.isEmpty()) {
            w->invalid |= r;
            if (!w->paintPending && w->widget) {
                w->paintPending = true;
                QCoreApplication::postEvent(w->widget, new QEvent(QEvent::Type(PaintRequestEvent)),
                                            Qt::LowEventPriority);
            }
        }
    } else if (w->widget) {
        w->widget->update();
    }
    if (!children) return;
    for (HWND child : w->children)
        if (Window *c = findWindow(child)) {
            if (!c->widget) continue;
            QRect g = c->widget->geometry();
            QRegion part = region.intersected(g);
            if (!part.isEmpty()) invalidateWindow(c, part.translated(-g.topLeft()), true);
        }
}

void flushPaint(Window *w)
{
    if (w->inPaint || w->invalid.isEmpty()) return;
    QRegion before = w->invalid;
    w->validated = false;
    WinSendMsg(w->hwnd, WM_PAINT, 0, 0);
    // A procedure that does not validate would be asked forever; what was
    // invalid when it was asked counts as painted.
    if (!w->validated) w->invalid -= before;
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren)
{
    Window *w = findWindow(hwnd);
    if (!w) return FALSE;
    if (w->kind == Kind::Frame && w->client)
        if (Window *client = findWindow(w->client)) {
            invalidateWindow(client, QRegion(imageRect(client)), TRUE);
            return TRUE;
        }
    QRect r = prcl ? qtRect(w, *prcl)
                   : QRect(0, 0, w->widget ? w->widget->width() : 0, w->widget ? w->widget->height() : 0);
    invalidateWindow(w, QRegion(r), fIncludeChildren);
    return TRUE;
}

BOOL WinUpdateWindow(HWND hwnd)
{
    Window *w = findWindow(hwnd);
    if (!w) return FALSE;
    if (w->kind == Kind::Client) flushPaint(w);
    for (HWND child : w->children)
        if (Window *c = findWindow(child); c && c->kind == Kind::Client) flushPaint(c);
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint)
{
    Window *w = findWindow(hwnd);
    if (!w || w->kind != Kind::Client) {
        setLastError(PMERR_INVALID_HWND);
        return 0;
    }
    HPS hps = newSpace(w);
    PresentationSpace *ps = spaceOf(hps);
    ps->paint = true;
    ps->clipped = true;
    ps->clip = w->invalid & QRegion(imageRect(w));
    w->invalid = QRegion();
    w->inPaint = true;
    w->validated = true;
    if (prclPaint) {
        QRect bound = ps->clip.boundingRect();
        if (bound.isEmpty())
            *prclPaint = RECTL{0, 0, 0, 0};
        else
            *prclPaint = pmRect(w, bound);
    }
    return hps;
}

BOOL WinEndPaint(HPS hps)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps) return FALSE;
    if (Window *w = imageWindow(ps)) {
        w->inPaint = false;
        if (!ps->drawn.isEmpty()) updateScreen(w, ps->drawn);
    }
    endPainter(ps);
    spaces.erase(ps);
    delete ps;
    return TRUE;
}

HPS WinGetPS(HWND hwnd)
{
    Window *w = findWindow(hwnd);
    if (!w || w->kind != Kind::Client) {
        setLastError(PMERR_INVALID_HWND);
        return 0;
    }
    return newSpace(w);
}

BOOL WinReleasePS(HPS hps)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps || ps->paint) return FALSE;
    endPainter(ps);
    spaces.erase(ps);
    delete ps;
    return TRUE;
}

// A colour of the space in its mode: an index, or an RGB value.
static QColor spaceColour(const PresentationSpace *ps, LONG value)
{
    return ps->rgb ? QColor(QRgb((ULONG)value & 0xFFFFFF)) : colourOf(value);
}

static BOOL fillQtRect(PresentationSpace *ps, Window *w, const QRect &r, const QColor &colour)
{
    if (r.isEmpty()) return TRUE;
    painterOf(ps, w).fillRect(r, colour);
    noteDrawn(ps, w, r);
    return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL *prcl, LONG lColor)
{
    PresentationSpace *ps = spaceOf(hps);
    Window *w = ps ? imageWindow(ps) : nullptr;
    if (!w || !prcl) return FALSE;
    return fillQtRect(ps, w, qtRect(w, *prcl), spaceColour(ps, lColor));
}

BOOL GpiErase(HPS hps)
{
    PresentationSpace *ps = spaceOf(hps);
    Window *w = ps ? imageWindow(ps) : nullptr;
    if (!w) return FALSE;
    return fillQtRect(ps, w, imageRect(w), colourOf(CLR_BACKGROUND));
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG, LONG lCount, const LONG *)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps || lCount != 0) return FALSE;
    if (lFormat == LCOLF_RGB) {
        ps->rgb = true;
        return TRUE;
    }
    if (lFormat == LCOLF_DEFAULT && (flOptions & LCOL_RESET)) {
        ps->rgb = false;
        return TRUE;
    }
    return FALSE;
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps) return GPI_ALTERROR;
    return (LONG)(spaceColour(ps, lColorIndex).rgb() & 0xFFFFFF);
}

BOOL GpiSetColor(HPS hps, LONG lColor)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps) return FALSE;
    ps->colour = lColor == CLR_DEFAULT ? CLR_NEUTRAL : lColor;
    return TRUE;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps) return FALSE;
    ps->backColour = lColor == CLR_DEFAULT ? CLR_BACKGROUND : lColor;
    return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL *pptl)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps || !pptl) return FALSE;
    ps->position = *pptl;
    return TRUE;
}

LONG GpiLine(HPS hps, const POINTL *pptl)
{
    PresentationSpace *ps = spaceOf(hps);
    Window *w = ps ? imageWindow(ps) : nullptr;
    if (!w || !pptl) return GPI_ERROR;
    LONG h = imageRect(w).height();
    QPoint from(ps->position.x, h - 1 - ps->position.y);
    QPoint to(pptl->x, h - 1 - pptl->y);
    QPainter &painter = painterOf(ps, w);
    painter.setPen(QPen(spaceColour(ps, ps->colour), 0));
    if (from == to)
        painter.drawPoint(from);
    else {
        painter.drawLine(from, to);
        painter.drawPoint(to); // both ends belong to the line
    }
    noteDrawn(ps, w, QRect(from, to).normalized().adjusted(-1, -1, 1, 1));
    ps->position = *pptl;
    return GPI_OK;
}

// The font as the glyphs of one face at the image's resolution.
// How far the glyphs a font really draws reach above and below the
// baseline. The font's nominal ascent leaves accented capitals (É, Å, Ñ)
// of many fonts sticking out above it, so a row of that height would clip
// them: the extents cover every Latin-1 and Latin Extended-A character the
// font has, and never less than the nominal ones.
struct GlyphExtents {
    int ascent, descent;
};

static GlyphExtents drawnExtents(const QFont &font, const QPaintDevice *device)
{
    // Every row of a paint asks for the same font: the last answer is kept,
    // so that a row costs no key string.
    static QFont lastFont;
    static int lastDpi = -1;
    static GlyphExtents last;
    if (device->logicalDpiY() == lastDpi && font == lastFont) return last;
    static std::map<QString, GlyphExtents> known;
    QString key = font.key() + QLatin1Char('@') + QString::number(device->logicalDpiY());
    lastFont = font;
    lastDpi = device->logicalDpiY();
    auto it = known.find(key);
    if (it != known.end()) return last = it->second;
    QFontMetrics m(font, device);
    GlyphExtents extents{m.ascent(), m.descent()};
    auto cover = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) {
            if (!m.inFontUcs4(c)) continue;
            QRect box = m.boundingRect(QChar((char16_t)c));
            if (box.isEmpty()) continue;
            extents.ascent = std::max(extents.ascent, -box.top());
            extents.descent = std::max(extents.descent, box.bottom() + 1);
        }
    };
    cover(0x21, 0x7E);  // ASCII
    cover(0xA1, 0x17F); // Latin-1 Supplement and Latin Extended-A
    known.emplace(key, extents);
    return last = extents;
}

static const QRawFont &rawFontFor(const QFont &font, const QImage &device)
{
    static QString key;
    static QRawFont raw;
    QString wanted = font.key() + QString::number(device.logicalDpiY());
    if (wanted != key) {
        QFont sized = font;
        if (font.pixelSize() <= 0)
            sized.setPixelSize(qRound(font.pointSizeF() * device.logicalDpiY() / 72.0));
        raw = QRawFont::fromFont(sized);
        key = wanted;
    }
    return raw;
}

// Whether a family has a face of its own for italics (or for bold); the
// raw font reports the asked-for style even when the face is made up.
static bool familyHas(const QString &family, bool italic)
{
    static std::map<QString, std::pair<bool, bool>> known; // family: italic, bold
    auto it = known.find(family);
    if (it == known.end()) {
        bool hasItalic = false, hasBold = false;
        for (const QString &style : QFontDatabase::styles(family)) {
            hasItalic = hasItalic || QFontDatabase::italic(family, style);
            hasBold = hasBold || QFontDatabase::weight(family, style) >= QFont::DemiBold;
        }
        it = known.emplace(family, std::make_pair(hasItalic, hasBold)).first;
    }
    return italic ? it->second.first : it->second.second;
}

// Draws text one character per column: character i starts at origin.x +
// i * step, so scrolled and freshly painted text line up whatever the
// font's own advances. The glyphs of the font's face go out in one run;
// characters the face lacks are drawn one by one with Qt's font fallback.
// Returns the number of columns drawn.
static int drawOnGrid(QPainter &painter, const QFont &font, const QImage &device, const QString &text,
                      QPoint origin, int step)
{
    painter.setFont(font);
    const QRawFont &raw = rawFontFor(font, device);
    bool plain = raw.isValid();
    for (QChar c : text)
        if (c.isSurrogate()) plain = false;
    if (!plain) {
        int column = 0;
        for (int i = 0; i < text.size(); ++i, ++column) {
            int len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            painter.drawText(QPoint(origin.x() + column * step, origin.y()), text.mid(i, len));
            i += len - 1;
        }
        return column;
    }
    QList<quint32> glyphs = raw.glyphIndexesForString(text);
    QList<quint32> present;
    QList<QPointF> positions;
    present.reserve(glyphs.size());
    positions.reserve(glyphs.size());
    for (int i = 0; i < glyphs.size() && i < text.size(); ++i) {
        QPoint at(origin.x() + i * step, origin.y());
        if (glyphs[i] != 0) {
            present.append(glyphs[i]);
            positions.append(at);
        } else if (!text[i].isSpace()) {
            painter.drawText(at, QString(text[i]));
        }
    }
    if (!present.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(present);
        run.setPositions(positions);
        run.setUnderline(font.underline());
        // A family without an italic or bold face gets them made up, as Qt
        // does for its own text: slanted about the baseline, or drawn twice.
        bool slant = font.italic() && !familyHas(raw.familyName(), true);
        // Qt may draw a bitmap family's bold with its upright strike (it
        // does for Terminus), so bold is made up for those families too.
        bool embolden = font.bold() && (!familyHas(raw.familyName(), false) ||
                                        !QFontDatabase::isSmoothlyScalable(raw.familyName()));
        painter.save();
        if (slant)
            painter.setTransform(
                QTransform().translate(0, origin.y()).shear(-0.2, 0).translate(0, -origin.y()), true);
        painter.drawGlyphRun(QPointF(0, 0), run);
        if (embolden) painter.drawGlyphRun(QPointF(1, 0), run);
        painter.restore();
    }
    return (int)text.size();
}

LONG GpiCharStringPosAt(HPS hps, const POINTL *pptlStart, const RECTL *prclRect, ULONG flOptions, LONG lCount,
                        PCCH pchString, PLONG)
{
    PresentationSpace *ps = spaceOf(hps);
    Window *w = ps ? imageWindow(ps) : nullptr;
    if (!w || !pptlStart || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
    LONG h = imageRect(w).height();
    QString text = decodeText(pchString, lCount);
    QRect box;
    if (prclRect) box = qtRect(w, *prclRect);
    QFontMetrics fm(ps->current, &w->image);
    GlyphExtents extents = drawnExtents(ps->current, &w->image);
    QRect touched(pptlStart->x, h - pptlStart->y - extents.ascent, fm.horizontalAdvance(text),
                  extents.ascent + extents.descent);
    {
        QPainter &painter = painterOf(ps, w);
        painter.save(); // the row's clip is for this text only
        if ((flOptions & CHS_OPAQUE) && prclRect) painter.fillRect(box, spaceColour(ps, ps->backColour));
        if ((flOptions & CHS_CLIP) && prclRect)
            painter.setClipRect(box, ps->clipped ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.setFont(ps->current);
        painter.setPen(spaceColour(ps, ps->colour));
        int step = fm.horizontalAdvance(QLatin1Char('x'));
        int columns =
            drawOnGrid(painter, ps->current, w->image, text, QPoint(pptlStart->x, h - pptlStart->y), step);
        touched.setWidth(columns * step);
        painter.restore();
    }
    noteDrawn(ps, w, touched.united(box));
    if (flOptions & CHS_LEAVEPOS)
        ps->position = *pptlStart;
    else
        ps->position = POINTL{pptlStart->x + touched.width(), pptlStart->y};
    return GPI_OK;
}

LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL *prclScroll, const RECTL *prclClip, HRGN,
                     PRECTL prclUpdate, ULONG fs)
{
    Window *w = findWindow(hwnd);
    if (!w || w->kind != Kind::Client) return RGN_ERROR;
    QRect area = imageRect(w);
    if (prclScroll) area &= qtRect(w, *prclScroll);
    if (prclClip) area &= qtRect(w, *prclClip);
    if (area.isEmpty()) {
        if (prclUpdate) *prclUpdate = RECTL{0, 0, 0, 0};
        return RGN_NULL;
    }
    QPoint offset(dx, -dy);
    qreal ratio = w->image.devicePixelRatio();
    endPaintersOn(w); // the pixels move under another painter
    if (ratio != std::floor(ratio) && (fs & SW_INVALIDATERGN)) {
        // At a fractional ratio the moved pixels would not meet the grid
        // of freshly painted ones: the whole area is painted again instead.
        invalidateWindow(w, QRegion(area), false);
        if (prclUpdate) *prclUpdate = pmRect(w, area);
        return RGN_RECT;
    }
    {
        // The pixels move in device pixels, on a view of the image's own
        // memory without its ratio, so nothing is resampled.
        auto device = [ratio](int v) { return qRound(v * ratio); };
        QRect from(QPoint(device(area.left()), device(area.top())),
                   QPoint(device(area.right() + 1) - 1, device(area.bottom() + 1) - 1));
        QImage raw(w->image.bits(), w->image.width(), w->image.height(), w->image.bytesPerLine(),
                   w->image.format());
        QImage copy = raw.copy(from);
        QPainter p(&raw);
        p.setClipRect(from);
        p.drawImage(from.topLeft() + QPoint(device(offset.x()), device(offset.y())), copy);
    }
    // What was waiting to be painted inside the area is painted both where
    // its pixels went (they are stale there) and where it was: whoever
    // invalidated it may already have meant the place after the move, as
    // when a line changes in the row it takes once the page has scrolled.
    // Painting only the moved place left that row stale wherever the
    // exposed strip did not cover it.
    QRegion inside = w->invalid & QRegion(area);
    w->invalid |= inside.translated(offset) & QRegion(area);
    QRegion exposed = QRegion(area) - QRegion(area.translated(offset));
    if (fs & SW_INVALIDATERGN) invalidateWindow(w, exposed, false);
    if (prclUpdate) *prclUpdate = exposed.isEmpty() ? RECTL{0, 0, 0, 0} : pmRect(w, exposed.boundingRect());
    updateScreen(w, area);
    return exposed.isEmpty() ? RGN_NULL : RGN_RECT;
}

// ---------------------------------------------------------------------------
// Fonts: the display fonts are the fixed-pitch, non-symbol families whose
// name fits a face name, each at whole point sizes, measured for the backing
// images' resolution. A family of drawn outlines can be shown at any size
// and is offered at a set of sizes of our own; a family of fixed bitmaps is
// offered at the sizes it has.
//
// The fonts are reported from the last family down to the first and, within
// a family, from the largest size down: a list that puts each reported font
// in front of the ones before it then reads alphabetically, small to large.

namespace {

// Every whole size where one point still shows (8 to 14), then steps of two
// up to sizes for a large or distant screen; and the desktop's own size of
// its fixed-pitch font, whatever it is.
const int scalableSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24};

// The desktop's fixed-pitch font: the family Qt draws for it (the theme
// may name a generic one, "monospace") and its size in whole points.
struct DesktopFont {
    QString family;
    int points;
};

DesktopFont desktopFixedFont()
{
    QFontInfo info(defaultFixedFont());
    return {info.family(), std::max(1, qRound(info.pointSizeF()))};
}

struct CatalogueEntry {
    FONTMETRICS metrics;
    QFont font;
};

std::vector<CatalogueEntry> catalogue;
bool catalogueMade = false;

QImage &referenceDevice()
{
    static QImage image(1, 1, QImage::Format_RGB32);
    return image;
}

// How far a font reaches in every face a row of it is drawn in: upright
// and bold (the Bold choice turns the text bold at once, before its
// metrics are renewed) and each of them in italics (marked lines). The
// faces of one family differ by a pixel or two: sized for the upright face
// alone, rows of Hack 11 cut the last pixel row off italic descenders.
GlyphExtents rowExtents(const QFont &font, const QPaintDevice *device)
{
    GlyphExtents all{0, 0};
    for (int face = 0; face < 4; ++face) {
        QFont styled = font;
        styled.setBold(face & 1);
        styled.setItalic(face & 2);
        GlyphExtents extents = drawnExtents(styled, device);
        all.ascent = std::max(all.ascent, extents.ascent);
        all.descent = std::max(all.descent, extents.descent);
    }
    return all;
}

// The extents of the glyphs a font draws, not its nominal ascent and
// descent. A font of the list is measured in the face it names (the list
// offers upright faces: measuring all four faces of every size there made
// the start 60 ms slower); a logical font, the font the window sizes its
// rows by, in every face it is drawn in (rowExtents), so that its rows may
// be taller than its list entry says.
void measure(const QFont &font, FONTMETRICS *fm, bool everyFace)
{
    QFontMetrics m(font, &referenceDevice());
    GlyphExtents extents =
        everyFace ? rowExtents(font, &referenceDevice()) : drawnExtents(font, &referenceDevice());
    fm->lMaxAscender = extents.ascent;
    fm->lMaxDescender = extents.descent;
    fm->lInternalLeading = 0;
    // At least one pixel row between rows: the underscore is often the
    // lowest glyph, and on a row's last pixel row it runs into the text
    // below, so that "enum_class._member_" reads as "enum class. member".
    fm->lExternalLeading = m.leading() > 1 ? m.leading() : 1;
    fm->lAveCharWidth = m.horizontalAdvance(QLatin1Char('x'));
    fm->lMaxBaselineExt = extents.ascent + extents.descent;
    fm->sXDeviceRes = (SHORT)referenceDevice().logicalDpiX();
    fm->sYDeviceRes = (SHORT)referenceDevice().logicalDpiY();
}

bool isDisplayFamily(const QString &family)
{
    if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isFixedPitch(family)) return false;
    QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    if (systems.size() == 1 && systems[0] == QFontDatabase::Symbol) return false;
    // The face name, with its NUL, must fit the 32 bytes that name it.
    if (family.toUtf8().size() >= FACESIZE) return false;
    // A generic name ("Monospace") stands for another family, which is
    // offered under its own name: each font appears once.
    return QFontInfo(QFont(family)).family() == family;
}

// The styles a family's sizes are asked for: its upright, normal-weight
// faces, or all of them when it has none. Asked without a style, a family
// of bitmap faces (Terminus) reports no sizes at all.
QStringList plainStyles(const QString &family)
{
    QStringList all = QFontDatabase::styles(family), plain;
    for (const QString &style : all)
        if (!QFontDatabase::italic(family, style) && QFontDatabase::weight(family, style) < QFont::DemiBold)
            plain.append(style);
    return plain.isEmpty() ? all : plain;
}

// The whole point sizes a family is offered at, largest first: a set of our
// own for drawn outlines, else the sizes its faces have, else the size Qt
// draws it at by default.
std::vector<int> familySizes(const QString &family)
{
    std::vector<int> sizes;
    QStringList styles = plainStyles(family);
    bool scalable = QFontDatabase::isSmoothlyScalable(family);
    for (const QString &style : styles)
        scalable = scalable || QFontDatabase::isSmoothlyScalable(family, style);
    if (scalable) {
        sizes.assign(std::begin(scalableSizes), std::end(scalableSizes));
        DesktopFont desktop = desktopFixedFont();
        if (desktop.family == family) sizes.push_back(desktop.points);
    } else {
        for (const QString &style : styles) {
            QList<int> own = QFontDatabase::pointSizes(family, style);
            if (own.isEmpty()) own = QFontDatabase::smoothSizes(family, style);
            for (int size : own)
                if (size > 0) sizes.push_back(size);
        }
        if (sizes.empty()) {
            int size = QFontInfo(QFont(family)).pointSize();
            if (size > 0) sizes.push_back(size);
        }
    }
    std::sort(sizes.begin(), sizes.end(), std::greater<int>());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

void makeCatalogue()
{
    if (catalogueMade) return;
    catalogueMade = true;
    QStringList families = QFontDatabase::families();
    std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c > 0 : QString::compare(a, b) > 0;
    });
    families.erase(std::unique(families.begin(), families.end()), families.end());
    for (const QString &family : families) {
        if (!isDisplayFamily(family)) continue;
        QByteArray face = family.toUtf8();
        for (int size : familySizes(family)) {
            CatalogueEntry e{};
            e.font = QFont(family);
            e.font.setPointSize(size);
            e.font.setStyleHint(QFont::TypeWriter);
            std::memcpy(e.metrics.szFacename, face.constData(), face.size());
            std::memcpy(e.metrics.szFamilyname, face.constData(), face.size());
            e.metrics.usCodePage = 850;
            e.metrics.fsType = FM_TYPE_FIXED;
            e.metrics.sNominalPointSize = (SHORT)(size * 10);
            measure(e.font, &e.metrics, false);
            e.metrics.lMatch = (LONG)catalogue.size() + 1;
            catalogue.push_back(e);
        }
    }
}

} // namespace

LONG GpiQueryFonts(HPS, ULONG, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   PFONTMETRICS afmMetrics)
{
    makeCatalogue();
    std::vector<const CatalogueEntry *> chosen;
    for (const CatalogueEntry &e : catalogue)
        if (!pszFacename || std::strcmp(pszFacename, e.metrics.szFacename) == 0) chosen.push_back(&e);
    if (!plReqFonts) return GPI_ERROR;
    LONG wanted = *plReqFonts;
    if (wanted <= 0 || !afmMetrics) return (LONG)chosen.size();
    LONG given = wanted < (LONG)chosen.size() ? wanted : (LONG)chosen.size();
    size_t length = lMetricsLength < (LONG)sizeof(FONTMETRICS) ? (size_t)lMetricsLength : sizeof(FONTMETRICS);
    char *out = reinterpret_cast<char *>(afmMetrics);
    for (LONG n = 0; n < given; ++n) std::memcpy(out + n * lMetricsLength, &chosen[n]->metrics, length);
    *plReqFonts = given;
    return (LONG)chosen.size() - given;
}

BOOL pmQueryDesktopFixedFont(PSZ pszFacename, PSHORT psPointSize)
{
    if (!pszFacename || !psPointSize) return FALSE;
    makeCatalogue();
    DesktopFont desktop = desktopFixedFont();
    QByteArray face = desktop.family.toUtf8();
    const CatalogueEntry *nearest = nullptr;
    auto distance = [&](const CatalogueEntry &e) {
        return std::abs(e.metrics.sNominalPointSize / 10 - desktop.points);
    };
    for (const CatalogueEntry &e : catalogue) {
        if (face != e.metrics.szFacename) continue;
        // Between two sizes as near, the smaller (reported later) wins.
        if (!nearest || distance(e) <= distance(*nearest)) nearest = &e;
    }
    if (!nearest) return FALSE;
    std::memcpy(pszFacename, nearest->metrics.szFacename, FACESIZE);
    *psPointSize = (SHORT)(nearest->metrics.sNominalPointSize / 10);
    return TRUE;
}

void pmtestSetDesktopFixedFont(PCSZ nameSize)
{
    desktopOverridden = nameSize != nullptr;
    desktopOverride = fontFromNameSize(nameSize);
    catalogue.clear();
    catalogueMade = false;
}

HDC GpiQueryDevice(HPS hps)
{
    return spaceOf(hps) ? (HDC)1 : 0;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray)
{
    if (!hdc || !alArray) return FALSE;
    for (LONG n = 0; n < lCount; ++n) {
        LONG cap = lStart + n;
        if (cap == CAPS_HORIZONTAL_FONT_RES)
            alArray[n] = referenceDevice().logicalDpiX();
        else if (cap == CAPS_VERTICAL_FONT_RES)
            alArray[n] = referenceDevice().logicalDpiY();
        else
            alArray[n] = 0;
    }
    return TRUE;
}

LONG GpiCreateLogFont(HPS hps, PVOID, LONG lcid, const FATTRS *pfat)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps || !pfat || lcid < 1 || lcid > 254) {
        setLastError(PMERR_INVALID_LCID);
        return GPI_ERROR;
    }
    makeCatalogue();
    const CatalogueEntry *match = nullptr;
    if (pfat->lMatch >= 1 && pfat->lMatch <= (LONG)catalogue.size() &&
        std::strncmp(catalogue[pfat->lMatch - 1].metrics.szFacename, pfat->szFacename, FACESIZE) == 0)
        match = &catalogue[pfat->lMatch - 1];
    for (size_t n = 0; !match && n < catalogue.size(); ++n)
        if (std::strncmp(catalogue[n].metrics.szFacename, pfat->szFacename, FACESIZE) == 0 &&
            catalogue[n].metrics.lMaxBaselineExt == pfat->lMaxBaselineExt)
            match = &catalogue[n];
    QFont font = match ? match->font : defaultFixedFont();
    if (pfat->fsSelection & FATTR_SEL_BOLD) font.setBold(true);
    if (pfat->fsSelection & FATTR_SEL_ITALIC) font.setItalic(true);
    if (pfat->fsSelection & FATTR_SEL_UNDERSCORE) font.setUnderline(true);
    ps->fonts[lcid] = font;
    if (!match) setLastError(PMERR_FONT_NOT_FOUND);
    return match ? FONT_MATCH : FONT_DEFAULT;
}

BOOL GpiSetCharSet(HPS hps, LONG lcid)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps) return FALSE;
    if (lcid == LCID_DEFAULT) {
        ps->current = defaultFixedFont();
        return TRUE;
    }
    auto it = ps->fonts.find(lcid);
    if (it == ps->fonts.end()) {
        setLastError(PMERR_INVALID_LCID);
        return FALSE;
    }
    ps->current = it->second;
    return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics)
{
    PresentationSpace *ps = spaceOf(hps);
    if (!ps || !pfmMetrics || lMetricsLength <= 0) return FALSE;
    FONTMETRICS fm{};
    QByteArray face = ps->current.family().toUtf8().left(FACESIZE - 1);
    std::memcpy(fm.szFacename, face.constData(), face.size());
    std::memcpy(fm.szFamilyname, face.constData(), face.size());
    fm.usCodePage = 850;
    fm.fsType = FM_TYPE_FIXED;
    fm.sNominalPointSize = (SHORT)(ps->current.pointSize() * 10);
    measure(ps->current, &fm, true);
    std::memcpy(pfmMetrics, &fm, lMetricsLength < (LONG)sizeof fm ? (size_t)lMetricsLength : sizeof fm);
    return TRUE;
}

// What a window shows: a client's backing image, a control's drawing.
static QImage shownImage(Window *w)
{
    return w->kind == Kind::Client ? w->image : (w->widget ? w->widget->grab().toImage() : QImage());
}

// Pixels x..x+count-1 of row y of an image, as pmtestQueryPixel reads one.
static BOOL pixelsOf(const QImage &image, LONG x, LONG y, LONG count, ULONG *rgb)
{
    // x, y count device-independent pixels; the first device pixel of one
    // answers for it.
    qreal ratio = image.devicePixelRatio();
    LONG height = qRound(image.height() / ratio), width = qRound(image.width() / ratio);
    LONG qy = height - 1 - y;
    if (x < 0 || y < 0 || count < 1 || x + count > width || qy < 0) return FALSE;
    for (LONG k = 0; k < count; k++)
        rgb[k] = image.pixel(qFloor((x + k) * ratio), qFloor(qy * ratio)) & 0xFFFFFF;
    return TRUE;
}

BOOL pmtestQueryPixel(HWND hwnd, LONG x, LONG y, ULONG *rgb)
{
    Window *w = findWindow(hwnd);
    if (!w || !rgb) return FALSE;
    return pixelsOf(shownImage(w), x, y, 1, rgb);
}

BOOL pmtestQueryPixelRow(HWND hwnd, LONG x, LONG y, LONG count, ULONG *rgb)
{
    Window *w = findWindow(hwnd);
    if (!w || !rgb) return FALSE;
    return pixelsOf(shownImage(w), x, y, count, rgb);
}

double pmtestDevicePixelRatio(HWND hwnd)
{
    Window *w = findWindow(hwnd);
    return (w && w->kind == Kind::Client) ? w->image.devicePixelRatio() : 0.0;
}

BOOL pmtestQueryDevicePixel(HWND hwnd, LONG x, LONG y, ULONG *rgb)
{
    Window *w = findWindow(hwnd);
    if (!w || w->kind != Kind::Client || !rgb) return FALSE;
    LONG qy = w->image.height() - 1 - y;
    if (x < 0 || y < 0 || x >= w->image.width() || qy < 0) return FALSE;
    *rgb = w->image.pixel(x, qy) & 0xFFFFFF;
    return TRUE;
}
