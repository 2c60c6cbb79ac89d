// The standard file dialog in save-as mode: Qt's file dialog (its own
// widgets, never the desktop's), taught that file names are bytes.
//
// Qt holds a file name as Unicode text. Its file-system model leaves out a
// name that is not valid UTF-8, and a name typed or picked comes back as
// UTF-8, so such a file could be neither seen nor chosen, and replacing it
// was never asked about. Velk shows every name as its messages do
// (escapeName: a byte that is not UTF-8 as \xHH, control bytes as \n, \t
// and the like), and a name shown so reads back to its bytes without doubt.
// So here:
// - a proxy over Qt's model shows each name that way, and lists after the
//   model's own rows the files of the directory that the model leaves out
//   (not directories: one that Qt cannot name, it cannot open either);
// - a name in the field as the list shows it stands for the bytes of the
//   file listed under it, or of the name the dialog started on;
// - the dialog asks before replacing any file that exists, by its bytes.
#include "platform/pm/pmprivate.h"
#include "platform/system/escapename.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

PMTEST_FILEDIALOGHOOK fileDialogHook = nullptr;

void pmtestSetFileDialogHook(PMTEST_FILEDIALOGHOOK hook)
{
    fileDialogHook = hook;
}

namespace {

// The name `bytes` as Velk shows names.
QString shownName(const std::string &bytes)
{
    std::string out(4 * bytes.size() + 1, '\0'); // an escape is at most 4 bytes a byte
    size_t length = escapeName(out.data(), out.size(), bytes.c_str(), nullptr);
    return QString::fromUtf8(out.data(), (qsizetype)length);
}

std::string bytesOf(const QString &name)
{
    QByteArray bytes = QFile::encodeName(name);
    return std::string(bytes.constData(), (size_t)bytes.size());
}

// Whether Qt holds the name `bytes` as it is (valid UTF-8).
bool qtKeeps(const std::string &bytes)
{
    return bytesOf(QFile::decodeName(QByteArray(bytes.data(), (qsizetype)bytes.size()))) == bytes;
}

// `directory`/`name`, for the root too.
std::string joined(const std::string &directory, const std::string &name)
{
    return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

// A file of the listed directory that Qt's model leaves out.
struct ExtraFile {
    std::string bytes; // its name in the directory
    QString shown;
    qint64 size;
    QDateTime modified;
};

bool operator==(const ExtraFile &a, const ExtraFile &b)
{
    return a.bytes == b.bytes && a.size == b.size && a.modified == b.modified;
}

// The files of `directory` whose names Qt leaves out, in byte order. Hidden
// names (a leading '.') are left out, as the dialog leaves them out.
std::vector<ExtraFile> filesLeftOut(const std::string &directory)
{
    std::vector<ExtraFile> files;
    DIR *dir = opendir(directory.c_str());
    if (!dir) return files;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name[0] == '.' || qtKeeps(name)) continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0 &&
            fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) continue;
        files.push_back({name, shownName(name), (qint64)info.st_size,
                         QDateTime::fromSecsSinceEpoch((qint64)info.st_mtime)});
    }
    closedir(dir);
    std::sort(files.begin(), files.end(),
              [](const ExtraFile &a, const ExtraFile &b) { return a.bytes < b.bytes; });
    return files;
}

// Qt's model as the views see it: names shown as Velk shows them, and the
// files that the model leaves out as rows after its own in the listed
// directory. Such a row stands for no row of the model (mapToSource gives
// none); its internal pointer is extraTag.
class NameProxy : public QIdentityProxyModel {
  public:
    // Lists the files left out of directory `path` (as the model names it),
    // in place of those listed before; then calls `listed`.
    void listExtras(const QString &path)
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        QModelIndex now = files ? files->index(path) : QModelIndex();
        std::vector<ExtraFile> found;
        if (now.isValid()) found = filesLeftOut(bytesOf(path));
        if (now == directory && found == extras) return;
        if (directory.isValid() && !extras.empty()) {
            int first = sourceRows();
            beginRemoveRows(mapFromSource(directory), first, first + (int)extras.size() - 1);
            extras.clear();
            endRemoveRows();
        }
        extras.clear();
        directory = now;
        if (directory.isValid() && !found.empty()) {
            int first = sourceRows();
            beginInsertRows(mapFromSource(directory), first, first + (int)found.size() - 1);
            extras = std::move(found);
            endInsertRows();
        }
        if (listed) listed();
    }

    bool isExtra(const QModelIndex &index) const
    {
        return index.isValid() && index.model() == this && index.internalPointer() == &extraTag;
    }

    // The listed file that `index` (a row of it) stands for, or null.
    const ExtraFile *extraAt(const QModelIndex &index) const
    {
        if (!isExtra(index)) return nullptr;
        int at = index.row() - sourceRows();
        return at >= 0 && at < (int)extras.size() ? &extras[(size_t)at] : nullptr;
    }

    // The row of the listed directory shown as `shown`.
    QModelIndex rowShownAs(const QString &shown) const
    {
        if (!directory.isValid()) return QModelIndex();
        for (size_t at = 0; at < extras.size(); ++at)
            if (extras[at].shown == shown) return createIndex(sourceRows() + (int)at, 0, &extraTag);
        return QModelIndex();
    }

    // The bytes of the name in the listed directory that is shown as
    // `shown`; empty when none is.
    std::string listedName(const QString &shown) const
    {
        for (const ExtraFile &file : extras)
            if (file.shown == shown) return file.bytes;
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (!files || !directory.isValid()) return std::string();
        for (int row = 0, rows = sourceRows(); row < rows; ++row) {
            std::string name = bytesOf(files->fileName(files->index(row, 0, directory)));
            if (shownName(name) == shown) return name;
        }
        return std::string();
    }

    std::function<void()> listed;

    int rowCount(const QModelIndex &parent) const override
    {
        if (isExtra(parent)) return 0;
        int rows = QIdentityProxyModel::rowCount(parent);
        return isListedDirectory(parent) ? rows + (int)extras.size() : rows;
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return isExtra(parent) ? 0 : QIdentityProxyModel::columnCount(parent);
    }
    bool hasChildren(const QModelIndex &parent) const override
    {
        if (isExtra(parent)) return false;
        return QIdentityProxyModel::hasChildren(parent) || (isListedDirectory(parent) && !extras.empty());
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !isExtra(parent) && QIdentityProxyModel::canFetchMore(parent);
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!isExtra(parent)) QIdentityProxyModel::fetchMore(parent);
    }
    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (isExtra(parent) || row < 0 || column < 0) return QModelIndex();
        if (isListedDirectory(parent)) {
            int first = sourceRows();
            if (row >= first) {
                bool inside = row - first < (int)extras.size() && column < columnCount(parent);
                return inside ? createIndex(row, column, &extraTag) : QModelIndex();
            }
        }
        return QIdentityProxyModel::index(row, column, parent);
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (isExtra(child)) return mapFromSource(directory);
        return QIdentityProxyModel::parent(child);
    }
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override
    {
        return this->index(row, column, parent(index));
    }
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override
    {
        if (isExtra(proxyIndex)) return QModelIndex();
        return QIdentityProxyModel::mapToSource(proxyIndex);
    }
    QModelIndex buddy(const QModelIndex &index) const override
    {
        return isExtra(index) ? index : QIdentityProxyModel::buddy(index);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (isExtra(index)) return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        return QIdentityProxyModel::flags(index);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (isExtra(index)) return extraData(index, role);
        QVariant value = QIdentityProxyModel::data(index, role);
        bool name =
            index.column() == 0 && (role == Qt::DisplayRole || role == QFileSystemModel::FileNameRole);
        if (name) {
            QString text = value.toString();
            // Only a backslash or a control character can be shown otherwise.
            bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
                return c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
            });
            if (!plain) return shownName(bytesOf(text));
        }
        return value;
    }

  private:
    static inline char extraTag;
    QPersistentModelIndex directory; // the model's row of the listed directory
    std::vector<ExtraFile> extras;

    int sourceRows() const { return sourceModel()->rowCount(directory); }

    bool isListedDirectory(const QModelIndex &parent) const
    {
        return directory.isValid() && parent.isValid() &&
               QIdentityProxyModel::mapToSource(parent) == directory;
    }

    QVariant extraData(const QModelIndex &index, int role) const
    {
        const ExtraFile *file = extraAt(index);
        if (!file) return QVariant();
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole:
            switch (index.column()) {
            case 0: return file->shown;
            case 1: return QLocale::system().formattedDataSize(file->size);
            case 2: return QStringLiteral("File");
            case 3: return QLocale::system().toString(file->modified, QLocale::ShortFormat);
            }
            return QVariant();
        case Qt::DecorationRole:
            if (index.column() == 0 && files && files->iconProvider())
                return files->iconProvider()->icon(QAbstractFileIconProvider::File);
            return QVariant();
        case Qt::TextAlignmentRole:
            if (index.column() == 1) return QVariant(Qt::AlignTrailing | Qt::AlignVCenter);
            return QVariant();
        case QFileSystemModel::FileNameRole: return file->shown;
        case QFileSystemModel::FilePathRole:
            return files ? files->filePath(directory) + QLatin1Char('/') + file->shown : file->shown;
        }
        return QVariant();
    }
};

// Qt's save dialog, with the name in the field read back to bytes, the
// question before any existing file is replaced, and the listed files that
// Qt's model leaves out opened as its own rows are.
class SaveDialog : public QFileDialog {
  public:
    SaveDialog(QWidget *owner, const QString &title) : QFileDialog(owner, title) {}

    NameProxy *names = nullptr;
    // The name the dialog started on, in two parts; empty when none.
    std::string startDirectory, startName;
    std::string chosen; // the full name accepted

    QLineEdit *field() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

    void watchViews()
    {
        for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
            if (view->model() != names) continue;
            view->installEventFilter(this);
            view->viewport()->installEventFilter(this);
        }
        if (auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView")))
            connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [this](const QModelIndex &current) {
                        // Qt's dialog takes a file's name into the field
                        // from the model, which has none for these rows.
                        QLineEdit *edit = field();
                        if (names->isExtra(current) && edit && !edit->hasFocus())
                            edit->setText(current.siblingAtColumn(0).data().toString());
                    });
        // Rows the model lists later, or sorts, move the row the field
        // names; it is selected again where nothing else is.
        names->listed = [this] { selectListedName(); };
        connect(names, &QAbstractItemModel::layoutChanged, this, [this] { selectListedName(); });
        connect(names, &QAbstractItemModel::rowsInserted, this, [this] { selectListedName(); });
    }

    // Selects the row the field names once it is listed, as Qt's dialog
    // does for the rows of its model.
    void selectListedName()
    {
        QLineEdit *edit = field();
        auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView"));
        if (!edit || !view || view->selectionModel()->hasSelection()) return;
        QModelIndex row = names->rowShownAs(edit->text());
        if (row.isValid()) {
            QString text = edit->text();
            view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            edit->setText(text);
        }
    }

    // Qt's accept would take the list's selection over the field and
    // replace a file unasked; this one goes into a directory, or asks
    // before an existing file is replaced, and keeps the name as bytes.
    void accept() override
    {
        // A directory selected in the list makes the button Open.
        QString selected = selectedDirectory();
        if (!selected.isEmpty()) {
            setDirectory(selected);
            return;
        }
        QLineEdit *edit = field();
        std::string name = edit ? typedName(edit->text()) : std::string();
        if (name.empty()) return;
        struct stat info;
        bool exists = lstat(name.c_str(), &info) == 0;
        if (exists && stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            setDirectory(QFile::decodeName(name.c_str()));
            edit->clear();
            return;
        }
        if (exists && !replaceAllowed(name)) return;
        chosen = name;
        QDialog::accept();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Opening a row (double click, Return, a click where the style opens
        // on one): Qt's dialog would look for the row in its model, and
        // find none for the files listed here.
        QEvent::Type type = event->type();
        bool key = type == QEvent::KeyPress && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                                                static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
        bool click = type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease;
        if (!key && !click) return QFileDialog::eventFilter(watched, event);
        QWidget *widget = qobject_cast<QWidget *>(watched);
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        if (!view && widget) view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
        if (!view) return QFileDialog::eventFilter(watched, event);
        QModelIndex row;
        if (key) {
            row = view->currentIndex();
        } else {
            bool opensOnClick =
                view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view);
            if (type == QEvent::MouseButtonDblClick || opensOnClick)
                row = view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        }
        if (!names->isExtra(row)) return QFileDialog::eventFilter(watched, event);
        if (QLineEdit *edit = field()) edit->setText(row.siblingAtColumn(0).data().toString());
        accept();
        return true;
    }

  private:
    // The path of the directory selected in the list, or empty.
    QString selectedDirectory() const
    {
        auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView"));
        auto *files = qobject_cast<QFileSystemModel *>(names->sourceModel());
        if (!view || !files) return QString();
        for (const QModelIndex &row : view->selectionModel()->selectedRows()) {
            QModelIndex source = names->mapToSource(row);
            if (source.isValid() && files->isDir(source)) return files->filePath(source);
        }
        return QString();
    }

    // The full name, as bytes, that the field's text stands for: a name as
    // the list shows it stands for the listed file (or the starting name);
    // any other text is a name in the locale's encoding, relative to the
    // directory shown, with ~ for the home directory. The field is read,
    // never the list's selection, which Qt's dialog would prefer to it.
    std::string typedName(const QString &text)
    {
        if (text.isEmpty()) return std::string();
        QString here = directory().absolutePath();
        bool inStart = !startName.empty() && here == QFile::decodeName(startDirectory.c_str());
        std::string place = inStart ? startDirectory : bytesOf(here);
        if (!text.contains(QLatin1Char('/'))) {
            if (inStart && text == shownName(startName)) return joined(startDirectory, startName);
            if (text.contains(QLatin1Char('\\'))) {
                std::string listed = names->listedName(text);
                if (!listed.empty()) return joined(place, listed);
            }
        }
        std::string typed = bytesOf(text);
        if (typed == "~" || typed.rfind("~/", 0) == 0) return bytesOf(QDir::homePath()) + typed.substr(1);
        return typed[0] == '/' ? typed : joined(place, typed);
    }

    bool replaceAllowed(const std::string &name)
    {
        size_t slash = name.rfind('/');
        QString shown = shownName(slash == std::string::npos ? name : name.substr(slash + 1));
        QMessageBox::StandardButton answer = QMessageBox::warning(
            this, windowTitle(), QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(shown),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        return answer == QMessageBox::Yes;
    }
};

// Starts the dialog on the full name `start` (bytes): its directory, and its
// name in the field as the list shows names; with no name, the current
// directory and an empty field.
void startOn(SaveDialog *dialog, const std::string &start)
{
    auto *files = qobject_cast<QFileSystemModel *>(dialog->names->sourceModel());
    if (start.empty()) {
        dialog->setDirectory(QDir::currentPath());
    } else {
        size_t slash = start.rfind('/');
        dialog->startDirectory = slash == std::string::npos ? bytesOf(QDir::currentPath())
                                 : slash == 0               ? std::string("/")
                                                            : start.substr(0, slash);
        dialog->startName = slash == std::string::npos ? start : start.substr(slash + 1);
        dialog->setDirectory(QFile::decodeName(dialog->startDirectory.c_str()));
        // Qt's dialog selects a name its model holds once it is listed.
        if (!dialog->startName.empty() && qtKeeps(dialog->startName))
            dialog->selectFile(QFile::decodeName(start.c_str()));
    }
    if (files) dialog->names->listExtras(files->rootPath());
    if (QLineEdit *edit = dialog->field()) edit->setText(shownName(dialog->startName));
    dialog->selectListedName();
}

} // namespace

HWND WinFileDlg(HWND, HWND hwndOwner, PFILEDLG pfild)
{
    if (!pfild) return 0;
    if (fileDialogHook) {
        pfild->lReturn = fileDialogHook(pfild);
        return (HWND)1;
    }
    Window *w = newWindow(Kind::Dialog);
    w->proc = WinDefDlgProc;
    w->id = DID_FILE_DIALOG;
    w->parent = HWND_DESKTOP;
    w->owner = hwndOwner;
    HWND hwnd = w->hwnd;
    SaveDialog dialog(ownerWidget(hwndOwner), decodeText(pfild->pszTitle));
    dialog.setProperty("pmHwnd", (qulonglong)hwnd);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Asked by the dialog itself, of the name's bytes.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode((pfild->fl & FDS_SAVEAS_DIALOG) ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.names = new NameProxy; // the dialog owns it
    dialog.setProxyModel(dialog.names);
    if (auto *files = qobject_cast<QFileSystemModel *>(dialog.names->sourceModel())) {
        NameProxy *names = dialog.names;
        QObject::connect(files, &QFileSystemModel::rootPathChanged, names,
                         [names](const QString &path) { names->listExtras(path); });
    }
    dialog.watchViews();
    startOn(&dialog, pfild->szFullFile);
    if (pfild->fl & FDS_HELPBUTTON)
        if (auto *box = dialog.findChild<QDialogButtonBox *>()) {
            QPushButton *help = box->addButton(QDialogButtonBox::Help);
            QObject::connect(help, &QPushButton::clicked, [hwnd] {
                void helpForWindow(HWND, USHORT);
                helpForWindow(hwnd, 0);
            });
        }
    w->widget = &dialog;
    dialog.adjustSize();
    dialog.move(centredPlace(ownerWidget(hwndOwner), dialog.size()));
    int accepted = dialog.exec();
    helpWindowOwnerClosing(&dialog);
    w->widget = nullptr;
    pfild->lReturn = DID_CANCEL;
    if (accepted == QDialog::Accepted && !dialog.chosen.empty() &&
        dialog.chosen.size() < sizeof pfild->szFullFile) {
        std::memcpy(pfild->szFullFile, dialog.chosen.c_str(), dialog.chosen.size() + 1);
        pfild->lReturn = DID_OK;
    }
    forgetWindow(w);
    delete w;
    return hwnd;
}
