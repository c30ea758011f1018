/*
 * Takes each maintenance command from its checks and questions to the refresh of the main window.
 * Work on the library is written as a lambda that receives the worker's session; runModal shows
 * progress while it runs, and runQuiet merely waits for short reads and settings. Results come
 * back through shared pointers captured by the lambda, which the command reads once the wait is
 * over. Commands that change the library then emit LibraryChanged, and some bracket themselves
 * with Busy(true) and Busy(false). A command that uses the session's manager without testing it
 * relies on connectedGuard having passed first.
 */
#include "MaintenanceCommands.h"

#include "AppContext.h"
#include "AppFolders.h"
#include "BassConverter.h"
#include "DBFirebirdIBDAC.h"
#include "IOKeeper.h"
#include "Language.h"
#include "LibMaintenance.h"
#include "LibrarySession.h"
#include "LibraryWorker.h"
#include "LoopInteruptionForm.h"
#include "MaintTexts.h"
#include "ReindexChoiceForm.h"
#include "Settings.h"
#include "Translate.h"
#include "UserMessages.h"
#include "XMLClassic.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>

using quorvel::TrText;
using quorvel::context::TLibraryWorker;
using quorvel::library::TLibMaintenance;

namespace quorvel::ui {

namespace {

// Line break within the texts given to the message boxes. The duplicates window uses a line feed
// instead, as it shows plain text.
const QString kCR = QStringLiteral("\r");

// Runs fWork on the worker without a window and waits for it (short reads).
bool runQuiet(TLibraryWorker& fWorker, std::function<bool(TLibrarySession&)> fWork) {
    // The local event loop keeps the window's thread handling events while the worker is busy, so
    // other slots can run before this function returns.
    QEventLoop loop;
    quint64 id = 0;
    bool result = false;
    // Connected before Run, so that the end of a very short command cannot be missed. The lambda
    // holds references to locals, which is why the connection is cut before the function returns.
    const QMetaObject::Connection c =
        QObject::connect(&fWorker, &TLibraryWorker::CommandFinished, &loop, [&](quint64 fId, bool fOk) {
            // The signal reports every command of the worker; the end of another one must neither
            // stop this wait nor supply its result.
            if (fId != id)
                return;
            result = fOk;
            loop.quit();
        });
    id = fWorker.Run(std::move(fWork));
    loop.exec();
    QObject::disconnect(c);
    return result;
}

// Default for ShowList. It returns only when the window is closed, so the question that follows in
// RemoveDuplicateEntries comes after the user has seen the list.
void showTextWindow(QWidget* fParent, const QString& fTitle, const QStringList& fLines) {
    QDialog box(fParent);
    box.setObjectName(QStringLiteral("DuplicateFilesWindow"));
    box.setWindowTitle(fTitle);
    auto* layout = new QVBoxLayout(&box);
    auto* text = new QPlainTextEdit(&box);
    text->setReadOnly(true);
    text->setPlainText(fLines.join(QLatin1Char('\n')));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    box.resize(640, 360);
    box.exec();
}

// Default for ChooseFolders. The dialog gives one folder at most; an empty path, meaning
// cancelled, becomes an empty list, which ReconstituteLibrary takes as the sign to stop.
QStringList chooseFolder(QWidget* fParent, const QString& fStart) {
    const QString folder =
        QFileDialog::getExistingDirectory(fParent, TrText("Select directories and audio formats"), fStart);
    return folder.isEmpty() ? QStringList() : QStringList{folder};
}

} // namespace

TMaintenanceCommands::TMaintenanceCommands(quorvel::context::TAppContext& fContext, QObject* fParent)
    : QObject(fParent), ChooseFolders(chooseFolder), ShowList(showTextWindow), oContext(fContext) {
    RegisterMaintTexts();
}

// Tells the user itself when there is no connection, so callers simply return on false without a
// message of their own.
bool TMaintenanceCommands::connectedGuard() const {
    if (oContext.Worker().IsConnected())
        return true;
    quorvel::ShowInformation(TrText("Sorry !\rYou have to be connected to the libary to proceed."));
    return false;
}

QString TMaintenanceCommands::libraryName() const {
    return oContext.Worker().LibraryFile();
}

// The starter passed to RunModal refers to fWork and moves it out. It can therefore be called only
// once, and only while this method is still running.
bool TMaintenanceCommands::runModal(QWidget* fParent, const QString& fCaption,
                                    std::function<bool(TLibrarySession&)> fWork) {
    TLibraryWorker& worker = oContext.Worker();
    return TLoopInteruptionForm::RunModal(fParent, fCaption, worker,
                                          [&worker, &fWork] { return worker.Run(std::move(fWork)); });
}

namespace {

// What a compaction on the worker says when it fails (read after the command).
struct TCompactOutcome {
    // Empty when there is nothing to report.
    QString Error;
    bool Refused = false; // said so already
};

// Stays silent in three cases: no error, a refusal the user has already been told about, and the
// exact text "stopped", which serves as a marker and not as a message. Changing that word where it
// is set would make it appear in an error box.
void reportCompaction(const TCompactOutcome& fOutcome) {
    if (!fOutcome.Error.isEmpty() && !fOutcome.Refused && fOutcome.Error != QStringLiteral("stopped"))
        quorvel::ShowError(fOutcome.Error);
}

} // namespace

void TMaintenanceCommands::ReindexTags(QWidget* fParent, TSetEnumTags fTags) {
    if (!connectedGuard())
        return;
    // Shared with the lambda, so the outcome stays valid for whichever side lets go of it last.
    auto outcome = std::make_shared<TCompactOutcome>();
    runModal(fParent, TrText("Indexing Library"), [fTags, outcome](TLibrarySession& fSession) {
        TLibMaintenance maint(*fSession.Manager());
        const bool ok = maint.Reindex(fTags);
        // Copied out here because maint lives only as long as the lambda, whereas the report is
        // made afterwards on the window's thread.
        outcome->Error = maint.LastError();
        outcome->Refused = maint.Refused();
        // Runs whether or not the re-index succeeded, and leaves the command's result, ok,
        // unchanged.
        fSession.Manager()->CheckForDuplicateCodes();
        return ok;
    });
    reportCompaction(*outcome);
    // Duplicate codes were told by the check itself.
    emit LibraryChanged();
}

void TMaintenanceCommands::ReindexLibrary(QWidget* fParent) {
    if (!connectedGuard())
        return;
    // A cancelled choice window returns no set, and nothing is run or emitted. ReindexTags checks
    // the connection again, since it can also be called directly.
    if (const std::optional<TSetEnumTags> tags = TReindexChoiceForm::Choose(fParent))
        ReindexTags(fParent, *tags);
}

// The setting is kept even if the library is not connected or the user then cancels the choice
// window.
void TMaintenanceCommands::DisplayUnassigned(QWidget* fParent, bool fChecked) {
    oContext.Settings().UseNoDataLabel = fChecked;
    // The open session's manager gets the new value before the re-index, so that the rebuild
    // already works with it. Without a connection this step is skipped, and ReindexLibrary tells
    // the user.
    if (oContext.Worker().IsConnected())
        runQuiet(oContext.Worker(), [fChecked](TLibrarySession& fSession) {
            if (fSession.Manager())
                fSession.Manager()->SetUseNoDataLabel(fChecked);
            return true;
        });
    ReindexLibrary(fParent);
}

void TMaintenanceCommands::CompactLibrary(QWidget* fParent) {
    if (!connectedGuard())
        return;
    auto outcome = std::make_shared<TCompactOutcome>();
    runModal(fParent, TrText("Compacting library"), [outcome](TLibrarySession& fSession) {
        TLibMaintenance maint(*fSession.Manager());
        const bool ok = maint.CompactDB();
        outcome->Error = maint.LastError();
        outcome->Refused = maint.Refused();
        return ok;
    });
    reportCompaction(*outcome);
    emit LibraryChanged();
}

// Has no connection guard, unlike the other commands that change the library, so the lambda tests
// the manager itself and reports failure when there is none. It emits no LibraryChanged either.
void TMaintenanceCommands::SynchronizeFTS(QWidget* fParent) {
    runModal(fParent, TrText("FTS"), [](TLibrarySession& fSession) {
        return fSession.Manager() && TLibMaintenance(*fSession.Manager()).SynchFTS();
    });
}

void TMaintenanceCommands::RemoveSelectedFolders(QWidget* fParent, const QStringList& fSelectedFiles,
                                                 bool fFromMenu) {
    // With fFromMenu false the guard, the Busy signals and the check for duplicate codes are all
    // left out; the manager is then tested inside the lambda.
    if (fFromMenu && !connectedGuard())
        return;
    // The selection is of files, but whole folders are removed: other titles of the same folder go
    // too, even when they were not selected. The question therefore lists the folders.
    const QStringList folders = TLibManager::FoldersOfFiles(fSelectedFiles);
    if (folders.isEmpty()) {
        quorvel::ShowInformation(TrText("Please select some tracks"));
        return;
    }
    QString question = TrText("Library") + QStringLiteral(" ") + kCR + libraryName() + kCR +
                       QStringLiteral(" ") + TrText("is going to remove the following folders") + kCR + kCR +
                       TrText("We are NOT deleting audio files") + kCR + kCR;
    // Numbered from 1: folders /a and /b give "1) /a" and "2) /b", each on its own line.
    for (int i = 0; i < folders.size(); ++i)
        question += QString::number(i + 1) + QStringLiteral(") ") + folders[i] + kCR;
    if (!quorvel::AskQuestion(question))
        return;
    if (fFromMenu)
        emit Busy(true);
    runModal(fParent, TrText("Indexing Library"), [folders, fFromMenu](TLibrarySession& fSession) {
        if (!fSession.Manager())
            return false;
        TLibMaintenance(*fSession.Manager()).RemoveFolders(folders);
        if (fFromMenu)
            fSession.Manager()->CheckForDuplicateCodes();
        return true;
    });
    // Duplicate codes were told by the check itself.
    emit LibraryChanged();
    if (fFromMenu)
        emit Busy(false);
}

// Works in two passes: a quiet one that only collects the duplicates, then, if the user agrees, a
// modal one that removes exactly the list that was shown.
void TMaintenanceCommands::RemoveDuplicateEntries(QWidget* fParent) {
    if (!connectedGuard())
        return;
    emit Busy(true);
    auto dups = std::make_shared<QStringList>();
    runQuiet(oContext.Worker(), [dups](TLibrarySession& fSession) {
        return fSession.Manager() && TLibMaintenance(*fSession.Manager()).CheckForDuplicates(*dups) >= 0;
    });
    if (dups->isEmpty()) {
        quorvel::ShowInformation(TrText("No duplicate entries"));
        // Each way out after Busy(true) has to emit Busy(false), or the menu items would stay
        // disabled.
        emit Busy(false);
        return;
    }
    ShowList(fParent, TrText("Warning") + QStringLiteral("! ") + TrText("Duplicate files"), *dups);
    if (quorvel::AskQuestion(TrText("Do you want to remove the duplicate entries from the library?"))) {
        const QStringList list = *dups;
        runModal(fParent, TrText("Indexing Library"), [list](TLibrarySession& fSession) {
            return fSession.Manager() && TLibMaintenance(*fSession.Manager()).RemoveDuplicates(list);
        });
    }
    // Emitted even when the user declines the removal.
    emit LibraryChanged();
    emit Busy(false);
}

// Asks first, then follows the same pattern as CompactLibrary, including the report of a refusal
// or an error.
void TMaintenanceCommands::EmptyLibrary(QWidget* fParent) {
    if (!connectedGuard())
        return;
    const QString question = TrText("Library") + QStringLiteral(" ") + kCR + libraryName() + kCR +
                             QStringLiteral(" ") + TrText("is going to be cleared (emptied)") + kCR + kCR +
                             TrText("We are NOT deleting audio files") + kCR + kCR;
    if (!quorvel::AskQuestion(question))
        return;
    auto outcome = std::make_shared<TCompactOutcome>();
    runModal(fParent, TrText("Empty"), [outcome](TLibrarySession& fSession) {
        TLibMaintenance maint(*fSession.Manager());
        const bool ok = maint.Empty();
        outcome->Error = maint.LastError();
        outcome->Refused = maint.Refused();
        return ok;
    });
    reportCompaction(*outcome);
    emit LibraryChanged();
}

// Goes through the stored root path, the choice of folders, the rebuild, the offer to save a
// changed path, and the full-text synchronization, in that order. Cancelling the folder choice
// leaves the library as it was.
void TMaintenanceCommands::ReconstituteLibrary(QWidget* fParent) {
    if (!connectedGuard())
        return;
    const QString question =
        TrText("This library") + kCR + libraryName() + kCR + TrText("is going to be built from scratch") +
        kCR + TrText("If you just want to add folder to it, select: Add folders to the library") + kCR +
        TrText("If you want to update folders, select: Refresh folders from the library");
    if (!quorvel::AskQuestion(question))
        return;
    emit Busy(true);
    // Its destructor emits Busy(false) on every return below, including the cancelled choice. On
    // the full path that happens after SynchronizeFTS has returned.
    struct TEnd {
        TMaintenanceCommands* Self;
        ~TEnd() { emit Self->Busy(false); }
    } end{this};
    // The root path is one string with folders separated by "|". It stays empty when there is no
    // database or no path is read.
    auto stored = std::make_shared<QString>();
    runQuiet(oContext.Worker(), [stored](TLibrarySession& fSession) {
        return fSession.DB() && TIOKeeperClass::GetRootPath(fSession.DB(), *stored);
    });
    const QString app = QString::fromLatin1(quorvel::kAppName);
    // The paths known so far are written out before the folders are chosen; empty pieces are
    // dropped, so "/a||/b" gives two paths.
    if (!stored->trimmed().isEmpty())
        TXMLClassic::WriteScanPathsToXML(app, stored->split(QLatin1Char('|'), Qt::SkipEmptyParts), false);
    // The dialog opens on the last stored folder: "/a|/b" starts at /b, and a single path starts
    // at itself.
    const QString start = stored->section(QLatin1Char('|'), -1).trimmed();
    const QStringList folders = ChooseFolders(fParent, start);
    if (folders.isEmpty())
        return;
    const QString newRoot = folders.join(QLatin1Char('|'));
    auto outcome = std::make_shared<TCompactOutcome>();
    runModal(fParent, TrText("Empty"), [folders, outcome](TLibrarySession& fSession) {
        TLibMaintenance maint(*fSession.Manager());
        const bool ok = maint.Reconstitute(folders);
        outcome->Error = maint.LastError();
        outcome->Refused = maint.Refused();
        return ok;
    });
    reportCompaction(*outcome);
    // The comparison ignores case and covers the whole joined string. From "/a|/b" to "/b|/a"
    // counts as a change and is asked about; from "/Music" to "/music" does not.
    if (newRoot.compare(*stored, Qt::CaseInsensitive) != 0) {
        const QString previous =
            stored->isEmpty() ? QStringLiteral("<") + TrText("Undefined") + QStringLiteral(">") : *stored;
        const QString ask = TrText("The previous library path was") + QStringLiteral(":") + kCR + previous +
                            kCR + kCR + TrText("You changed it to") + QStringLiteral(":") + kCR + newRoot +
                            kCR + kCR + TrText("Do you want to save") + kCR + newRoot + kCR +
                            TrText("as the new library path") + QStringLiteral("?");
        if (quorvel::AskQuestion(ask))
            runQuiet(oContext.Worker(), [newRoot](TLibrarySession& fSession) {
                return fSession.DB() && TIOKeeperClass::SetRootPath(fSession.DB(), newRoot);
            });
    }
    emit LibraryChanged();
    SynchronizeFTS(fParent);
}

// Uses its own message when there is no connection, instead of the guard's.
void TMaintenanceCommands::LibraryVersion(QWidget*) {
    if (!oContext.Worker().IsConnected()) {
        quorvel::ShowInformation(TrText("No libraries connected"));
        return;
    }
    auto version = std::make_shared<QString>();
    runQuiet(oContext.Worker(), [version](TLibrarySession& fSession) {
        *version = TLibMaintenance::LibraryVersion(fSession.DB());
        return true;
    });
    quorvel::ShowInformation(TrText("Library version") + QStringLiteral(": ") + *version);
}

// Needs no library: it asks the default encoder for its version, and an empty answer is shown as
// the encoder not being found.
void TMaintenanceCommands::AboutLame(QWidget*) {
    const QString version =
        quorvel::convert::TBassConverter::EncoderVersion(quorvel::convert::TBassConverter::DefaultEncoder());
    if (version.isEmpty())
        quorvel::ShowError(TrText("Error creating stream") + QStringLiteral("\rlame: ") +
                           TrText("Not found"));
    else
        quorvel::ShowInformation(version);
}

} // namespace quorvel::ui
