// The clipboard's text format over the desktop clipboard. Text that Velk
// puts there also goes under a MIME type of Velk's own with the exact bytes,
// so it pastes back byte for byte; other text arrives as UTF-8. The text
// other programs read is decoded from the bytes only when one asks for it,
// so a copy of many lines costs little more than assembling them.
#include "platform/pm/pmprivate.h"
#include "platform/system/dos.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <optional>

namespace {

const char velkMime[] = "application/x-velk-text";
const char plainMime[] = "text/plain";

// Velk's bytes on the clipboard, with the text for other programs made
// from them on demand.
class VelkMimeData : public QMimeData {
  public:
    explicit VelkMimeData(QByteArray bytes) : bytes(std::move(bytes)) {}
    QStringList formats() const override
    {
        QStringList all = QMimeData::formats();
        all.removeAll(QLatin1String(velkMime));
        all.removeAll(QLatin1String(plainMime));
        return QStringList{QLatin1String(velkMime), QLatin1String(plainMime)} + all;
    }
    bool hasFormat(const QString &mimeType) const override
    {
        return mimeType == QLatin1String(velkMime) || mimeType == QLatin1String(plainMime) ||
               QMimeData::hasFormat(mimeType);
    }

  protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1String(velkMime)) return bytes;
        if (mimeType == QLatin1String(plainMime)) {
            if (!text) text = decodeText(bytes.constData(), (LONG)bytes.size());
            if (type.id() == QMetaType::QByteArray) return text->toUtf8();
            return *text;
        }
        return QMimeData::retrieveData(mimeType, type);
    }

  private:
    QByteArray bytes;
    mutable std::optional<QString> text;
};
bool clipboardOpen = false;
QByteArray heldText; // what WinQueryClipbrdData handed out, until the clipboard closes

} // namespace

BOOL WinOpenClipbrd(HAB)
{
    if (clipboardOpen || !QGuiApplication::clipboard()) return FALSE;
    clipboardOpen = true;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB)
{
    if (!clipboardOpen) return FALSE;
    clipboardOpen = false;
    heldText.clear();
    return TRUE;
}

BOOL WinQueryClipbrdFmtInfo(HAB, ULONG fmt, PULONG prgfFmtInfo)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    bool has = fmt == CF_TEXT && data && (data->hasFormat(velkMime) || data->hasText());
    if (prgfFmtInfo) *prgfFmtInfo = has ? CFI_POINTER : 0;
    return has ? TRUE : FALSE;
}

LHANDLE WinQueryClipbrdData(HAB, ULONG fmt)
{
    if (!clipboardOpen || fmt != CF_TEXT) return 0;
    // Text already handed out stays as it is until the clipboard closes.
    if (!heldText.isEmpty()) return (LHANDLE)heldText.constData();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data) return 0;
    if (data->hasFormat(velkMime))
        heldText = data->data(velkMime);
    else if (data->hasText())
        heldText = data->text().toUtf8();
    else
        return 0;
    heldText.append('\0');
    return (LHANDLE)heldText.constData();
}

// Puts `bytes` on the desktop clipboard: exactly under Velk's own type, and
// as text (UTF-8) for other programs. Data of other formats stays.
static void putText(const QByteArray &bytes)
{
    auto *data = new VelkMimeData(bytes);
    if (const QMimeData *old = QGuiApplication::clipboard()->mimeData())
        for (const QString &format : old->formats())
            if (!format.startsWith(QLatin1String("text/")) && format != QLatin1String(velkMime))
                data->setData(format, old->data(format));
    QGuiApplication::clipboard()->setMimeData(data);
}

BOOL WinSetClipbrdData(HAB, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo)
{
    if (!clipboardOpen || fmt != CF_TEXT || !(rgfFmtInfo & CFI_POINTER) || !ulData) return FALSE;
    const char *block = reinterpret_cast<const char *>(ulData);
    putText(QByteArray(block, (int)std::strlen(block)));
    DosFreeMem((PVOID)ulData); // the clipboard owns the block now
    return TRUE;
}

BOOL pmSetClipbrdText(HAB, PCCH text, ULONG length)
{
    if (!clipboardOpen || (!text && length)) return FALSE;
    putText(QByteArray(text, (qsizetype)length));
    return TRUE;
}

PCCH pmQueryClipbrdText(HAB hab, PULONG length)
{
    PCCH text = (PCCH)WinQueryClipbrdData(hab, CF_TEXT);
    if (length) *length = text ? (ULONG)(heldText.size() - 1) : 0;
    return text;
}
