/*
 * Dialog for choosing the folders to scan and the audio formats to look for. load() fills the
 * lists from the saved settings; folders then arrive from the tree, the clipboard or a drop, all
 * through AddFolder(), which refuses blanks and duplicates. Nothing is written until Proceed() has
 * checked both lists and saved them, so cancelling leaves the settings as they were. The list
 * widgets themselves hold the state, which Folders() and CheckedFormats() read back on demand.
 */
#include "ScanFoldersForm.h"

#include "DesktopActions.h"
#include "Language.h"
#include "ShellTexts.h"
#include "Translate.h"
#include "UserMessages.h"
#include "XMLClassic.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

using quorvel::TrText;

TScanFilesForLibraryForm::TScanFilesForLibraryForm(const QString& fAppName, const QString& fDefaultPath,
                                                   QWidget* fParent)
    : QDialog(fParent), oAppName(fAppName), oDefaultPath(fDefaultPath) {
    quorvel::ui::RegisterShellTexts();
    setObjectName(QStringLiteral("ScanFilesForLibraryForm"));
    resize(820, 560);

    oFs = new QFileSystemModel(this);
    // Folders and drives only: files never show in the tree, so none can be picked there.
    oFs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    oFs->setRootPath(QDir::rootPath());
    oTree = new QTreeView(this);
    oTree->setObjectName(QStringLiteral("folderTree"));
    oTree->setModel(oFs);
    for (int c = 1; c < oFs->columnCount(); ++c)
        oTree->hideColumn(c);
    oTree->header()->hide();
    oTree->setDragEnabled(true);
    // The tree gives folders but takes none. A folder dragged from it carries a file URL, so it
    // reaches the list by the same route as a drop from a file manager.
    oTree->setDragDropMode(QAbstractItemView::DragOnly);

    oFolders = new QListWidget(this);
    oFolders->setObjectName(QStringLiteral("folderList"));
    oFolders->setAcceptDrops(true);
    oFolders->viewport()->setAcceptDrops(true);
    // An item view receives its drag and drop events on the viewport, so a filter on the list
    // itself would not see them.
    oFolders->viewport()->installEventFilter(this);
    oFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(oFolders, &QWidget::customContextMenuRequested, this, [this](const QPoint& fAt) {
        QMenu menu(this);
        // Deleting a list item also takes it out of the list; with no current item this deletes a
        // null pointer, which does nothing.
        menu.addAction(TrText("Remove directory from list"), this, [this] { delete oFolders->currentItem(); });
        menu.addAction(TrText("Clear entire directory list"), oFolders, &QListWidget::clear);
        menu.addAction(TrText("Paste directories"), this,
                       [this] { PasteFolders(QApplication::clipboard()->text()); });
        // exec() returns only once the menu is closed, so a menu on the stack lives long enough.
        // Being built on each request, it needs no part in retranslate().
        menu.exec(oFolders->viewport()->mapToGlobal(fAt));
    });

    oFormats = new QListWidget(this);
    oFormats->setObjectName(QStringLiteral("formatList"));
    oFormats->setMaximumWidth(140);

    oAdd = new QPushButton(this);
    oParent = new QPushButton(this);
    oExplore = new QPushButton(this);
    oClear = new QPushButton(this);
    oProceed = new QPushButton(this);
    oCancel = new QPushButton(this);
    oAdd->setObjectName(QStringLiteral("addButton"));
    oProceed->setObjectName(QStringLiteral("proceedButton"));
    oProceed->setDefault(true);
    connect(oAdd, &QPushButton::clicked, this, [this] {
        if (oFolders->hasFocus() && oFolders->currentItem())
            AddFolder(QFileInfo(oFolders->currentItem()->text()).absolutePath());
        else
            AddFolder(selectedTreeFolder());
    });
    connect(oParent, &QPushButton::clicked, this, [this] {
        const QModelIndex i = oTree->currentIndex();
        // At the top of the tree there is no valid parent and the click does nothing.
        if (i.parent().isValid()) {
            oTree->setCurrentIndex(i.parent());
            oTree->scrollTo(i.parent());
        }
    });
    connect(oExplore, &QPushButton::clicked, this, [this] { quorvel::ui::OpenFolder(selectedTreeFolder()); });
    connect(oClear, &QPushButton::clicked, oFolders, &QListWidget::clear);
    connect(oProceed, &QPushButton::clicked, this, &TScanFilesForLibraryForm::Proceed);
    connect(oCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(oTree);
    auto* bottom = new QWidget(split);
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(oFolders, 1);
    bl->addWidget(oFormats);
    split->addWidget(bottom);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {oAdd, oParent, oExplore, oClear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(oProceed);
    buttons->addWidget(oCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    load();
    retranslate();
}

// Runs once from the constructor, after the widgets exist. It fills the formats, then the folders,
// then picks the folder the tree opens on.
void TScanFilesForLibraryForm::load() {
    TXMLClassic xml(oAppName);
    xml.LoadFile();
    QStringList formats = xml.GetApplicationSupportedAudioFormats();
    // The user's own formats decide the ticks, while the supported ones decide which rows there
    // are. If no supported formats are listed, the user's serve as the rows too.
    const QStringList ticked = xml.GetUserAudioFormats();
    if (formats.isEmpty())
        formats = ticked;
    // Nothing chosen yet (a first scan): every format the program reads.
    for (const QString& f : formats) {
        auto* item = new QListWidgetItem(f, oFormats);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Case is ignored, so a saved "flac" ticks the row "FLAC".
        const bool on = ticked.isEmpty() || ticked.contains(f, Qt::CaseInsensitive);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QString openOn;
    // Saved folders are listed only when no default path was given; with one, the list starts
    // empty and the tree opens on that path.
    if (oDefaultPath.isEmpty()) {
        const QStringList paths = xml.GetUserScanPaths();
        for (const QString& p : paths)
            if (!p.trimmed().isEmpty())
                oFolders->addItem(p.trimmed());
        if (oFolders->count() > 0) {
            oFolders->setCurrentRow(0);
            oFolders->setFocus();
            // The tree opens on the last saved folder, although the first row is the one selected
            // in the list.
            openOn = oFolders->item(oFolders->count() - 1)->text();
        }
    } else {
        openOn = oDefaultPath;
    }
    // A folder that is gone, such as one on a drive no longer mounted, is replaced by the home
    // folder.
    if (openOn.isEmpty() || !QFileInfo(openOn).isDir())
        openOn = QDir::homePath();
    const QModelIndex at = oFs->index(openOn);
    oTree->setCurrentIndex(at);
    oTree->expand(at);
    // The file system model lists folders as it reads them: show the chosen
    // one once its parents are read.
    connect(oFs, &QFileSystemModel::directoryLoaded, this,
            [this] { oTree->scrollTo(oTree->currentIndex(), QAbstractItemView::PositionAtCenter); });
}

// Without a selection this gives an empty string, which AddFolder() refuses without a message.
QString TScanFilesForLibraryForm::selectedTreeFolder() const {
    const QModelIndex i = oTree->currentIndex();
    return i.isValid() ? oFs->filePath(i) : QString();
}

QStringList TScanFilesForLibraryForm::Folders() const {
    QStringList out;
    for (int i = 0; i < oFolders->count(); ++i)
        out.append(oFolders->item(i)->text());
    return out;
}

QStringList TScanFilesForLibraryForm::CheckedFormats() const {
    QStringList out;
    for (int i = 0; i < oFormats->count(); ++i)
        if (oFormats->item(i)->checkState() == Qt::Checked)
            out.append(oFormats->item(i)->text());
    return out;
}

// Returns true only when a row was added. A blank is refused silently, the other refusals tell the
// user. Whether the folder exists is not checked here: pasted and dropped paths are checked by
// their callers, and saved paths from load() do not pass through here.
bool TScanFilesForLibraryForm::AddFolder(const QString& fFolder) {
    const QString folder = fFolder.trimmed();
    if (folder.isEmpty())
        return false;
    // The comparison uses the word in the active language, not just the English one.
    if (folder.compare(TrText("Libraries"), Qt::CaseInsensitive) == 0) {
        quorvel::ShowError(TrText("Cannot select \"Libraries\" only"));
        return false;
    }
    const QStringList present = Folders();
    // Folders that differ only in case count as the same: with "/Music" listed, "/music" is
    // refused.
    if (present.contains(folder, Qt::CaseInsensitive)) {
        quorvel::ShowError(folder + QLatin1Char('\r') + TrText("is already in your list"));
        return false;
    }
    oFolders->addItem(folder);
    oFolders->setCurrentRow(oFolders->count() - 1);
    return true;
}

// Expects one folder per line. A bad line gets its own message and the rest are still read, so a
// paste can succeed in part.
void TScanFilesForLibraryForm::PasteFolders(const QString& fText) {
    for (const QString& raw : fText.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return that Windows line ends leave after the split
        // at the line feed.
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The cleaned path is what gets compared and stored, so "/music/" is recognized as the
        // "/music" already in the list.
        if (QFileInfo(line).isDir())
            AddFolder(QDir::cleanPath(line));
        else
            quorvel::ShowError(line + TrText(": Directory not valid"));
    }
}

// Folders are added as they come and anything else is only noted, so a drop of many files brings
// one message after the loop and not one for each file.
void TScanFilesForLibraryForm::AddDropped(const QStringList& fPaths) {
    bool files = false;
    for (const QString& p : fPaths) {
        if (QFileInfo(p).isDir())
            AddFolder(QDir::cleanPath(p));
        else
            files = true;
    }
    if (files)
        quorvel::ShowInformation(TrText("Please, select only directories") + QLatin1Char('\r') +
                                 TrText("Files are ignored"));
}

// Returns true, with the dialog accepted, only after the settings are saved. Each failure shows a
// message and leaves the dialog open with its choices intact, so the user can correct them and try
// again.
bool TScanFilesForLibraryForm::Proceed() {
    const QStringList formats = CheckedFormats();
    if (formats.isEmpty()) {
        quorvel::ShowError(TrText("You need to choose at least one audio format"));
        return false;
    }
    const QStringList folders = Folders();
    if (folders.isEmpty()) {
        quorvel::ShowError(TrText("The list of folders to scan is empty"));
        return false;
    }
    // The settings are read afresh here, since the object load() used ended with that function.
    TXMLClassic xml(oAppName);
    // The chain stops at the first step that fails, so SaveFile() runs only after the load and
    // both changes have succeeded.
    if (!xml.LoadFile() || !xml.SetUserAudioFormats(formats) || !xml.SetUserScanPaths(folders) ||
        !xml.SaveFile()) {
        quorvel::ShowError(xml.FileName() + QLatin1Char('\r') + TrText("Cannot save your settings"));
        return false;
    }
    accept();
    return true;
}

bool TScanFilesForLibraryForm::eventFilter(QObject* fWatched, QEvent* fEvent) {
    if (fWatched == oFolders->viewport()) {
        if (fEvent->type() == QEvent::DragEnter || fEvent->type() == QEvent::DragMove) {
            // Drag enter and drag move events derive from QDropEvent, so one cast serves both.
            auto* e = static_cast<QDropEvent*>(fEvent);
            if (e->mimeData()->hasUrls()) {
                e->acceptProposedAction();
                // Returning true keeps the event from the list's own handling. A drag without URLs
                // is not accepted here and falls through to the base class.
                return true;
            }
        } else if (fEvent->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(fEvent);
            QStringList paths;
            // Addresses that are not local files, such as a link dragged from a browser, are
            // skipped without a message.
            for (const QUrl& u : e->mimeData()->urls())
                if (u.isLocalFile())
                    paths.append(u.toLocalFile());
            AddDropped(paths);
            e->acceptProposedAction();
            return true;
        }
    }
    return QDialog::eventFilter(fWatched, fEvent);
}

void TScanFilesForLibraryForm::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        retranslate();
    QDialog::changeEvent(fEvent);
}

// The buttons are created without text and get it only here, so a new button needs its line here
// too or it stays blank.
void TScanFilesForLibraryForm::retranslate() {
    QString caption = TrText("Select directories and audio formats");
    // With the default path "/music" the English title ends in "audio formats (/music)".
    if (!oDefaultPath.isEmpty())
        caption += QStringLiteral(" (") + oDefaultPath + QLatin1Char(')');
    setWindowTitle(caption);
    oAdd->setText(TrText("Add directory to the list"));
    oParent->setText(TrText("Parent directory"));
    oExplore->setText(TrText("Explore directory"));
    oClear->setText(TrText("Clear choices"));
    oProceed->setText(TrText("Proceed"));
    oCancel->setText(TrText("Cancel"));
}
