// The browser's commands on the fixed panel's entries: play commands, random
// picks, booklets, web links, metadata; and the saved views.
#include "browser/SelectionBrowser.h"

#include "browser/ExternalOpen.h"
#include "browser/PanelKinds.h"
#include "browser/SelectionPanel.h"
#include "browser/TrackTransfer.h"
#include "browser/ViewDialogs.h"
#include "browser/WorkerCalls.h"
#include "player/ExternalPlayer.h"

#include "AppContext.h"
#include "DBDataset.h"
#include "DBTitles.h"
#include "IOKeeper.h"
#include "LibManagerPlayer.h"
#include "LibrarySession.h"
#include "PlayerController.h"
#include "Settings.h"
#include "Tagger.h"
#include "Translate.h"
#include "UserMessages.h"
#include "ViewsKeeper.h"

#include <QDesktopServices>
#include <QRandomGenerator>

namespace quorvel::browser {

using quorvel::db::TResultSnapshot;

namespace {

// The titles of these album or composition keys, as a snapshot; ordered by
// key, CD number and track number when asked.
bool entryTitles(TLibrarySession& fSession, TEnumTags fFixed, const QList<qint64>& fKeys, bool fOrdered,
                 TResultSnapshot& fRows) {
    // On any false return fRows is left untouched. The keys must be album keys or composition keys
    // to match fFixed, since the same call serves both kinds.
    TLibManagerPlayer* man = fSession.Manager();
    if (!man || !fSession.Connected() || !man->Titles() || fKeys.isEmpty())
        return false;
    TDBDataset* ds = man->Titles()->MultiCompositionsOrAlbums(fFixed, fKeys);
    if (!ds)
        return false;
    // The sort is put on before the snapshot and taken off right after it, so the rows are read in
    // play order. The snapshot has to come before Close, because callers read fRows later, in
    // their completion callbacks.
    if (fOrdered)
        man->Titles()->CorrectSort(ds, fFixed);
    fRows = ds->Snapshot();
    if (fOrdered)
        man->Titles()->RemoveSort(ds);
    ds->Close();
    return true;
}

// Both parts are trimmed, and the slash is added only where the folder lacks one: "/music/a" and
// "/music/a/" with "01.flac" both give "/music/a/01.flac".
QString pathOfRow(const TResultSnapshot& fRows, int fRow) {
    const int dir = fRows.ColumnIndex(QStringLiteral("FILEDIR"));
    const int name = fRows.ColumnIndex(QStringLiteral("FILENAME"));
    QString folder = fRows.Text(fRow, dir).trimmed();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fRows.Text(fRow, name).trimmed();
}

} // namespace

// A negative fMax means no limit; otherwise only the first fMax selected keys are kept, without a
// word to the user. The message appears only when nothing is selected and fInform is set, so
// callers just return on an empty list.
QList<qint64> TSelectionBrowser::selectedFixedKeys(bool fInform, int fMax) const {
    QList<qint64> keys = FixedPanel()->SelectedKeys();
    if (fMax >= 0 && keys.size() > fMax)
        keys = keys.first(fMax);
    if (keys.isEmpty() && fInform)
        quorvel::ShowInformation(quorvel::TrText(oLayout.Fixed == etComposition
                                                     ? "Please select at least one composition"
                                                     : "Please select at least one album"));
    return keys;
}

// Every play command of this code ends here, whether its rows come from oTitles or from a query.
// False means nothing was queued: there were no rows, or the user said no to the question.
bool TSelectionBrowser::queueRows(const TResultSnapshot& fRows, TQueueOp fOp, bool fOrdered) {
    const int n = fRows.RowCount();
    if (fRows.IsNull() || n == 0)
        return false;
    // Exactly kAskAbove rows still go through without a question; one more row asks.
    if (n > kAskAbove &&
        !quorvel::AskQuestion(quorvel::TrText("You are going to send to the playing queue") + QLatin1Char('\n') +
                              QString::number(n) + QLatin1Char(' ') + quorvel::TrText("audio tracks") +
                              QLatin1Char('\n') + quorvel::TrText("Are you sure?")))
        return false;
    // With fOrdered the play order is worked out here from the rows and the kind of fixed panel.
    // An empty order vector leaves the rows as they come, which is what playEntries relies on for
    // rows already sorted by the query.
    const TTrackArray tracks = TracksOfRows(fRows, fOrdered ? PlayOrder(fRows, oLayout.Fixed) : std::vector<int>{});
    using TPlacement = TPlayerController::TPlacement;
    TPlacement where = TPlacement::Last;
    switch (fOp) {
    case TQueueOp::Now:
    case TQueueOp::RandomNow:
        where = TPlacement::Now;
        break;
    case TQueueOp::First:
        where = TPlacement::First;
        break;
    case TQueueOp::Next:
        where = TPlacement::Next;
        break;
    case TQueueOp::Last:
    case TQueueOp::RandomLast:
        where = TPlacement::Last;
        break;
    case TQueueOp::Drag:
        where = TPlacement::Append;
        break;
    // For an external player the picks of a random program are only appended, because
    // RandomProgram sends the whole queue once, after its last pick. Without one, each pick is
    // placed like "play last".
    case TQueueOp::ProgramPick:
        where = oContext.Settings().UseExternalPlayer ? TPlacement::Append : TPlacement::Last;
        break;
    }
    PlaceTracksAndPlay(oContext.Player(), oContext.Settings(), tracks, where);
    emit TracksQueued(int(tracks.size()));
    return true;
}

// Queries the titles of the entries through the worker, then queues them in the completion
// callback. The shared snapshot outlives this call and links the two steps. fThen runs in every
// case, also when the query fails or the user refuses the question; RandomProgram counts on that.
void TSelectionBrowser::playEntries(const QList<qint64>& fKeys, TQueueOp fOp, bool fOrdered,
                                    std::function<void()> fThen) {
    auto rows = std::make_shared<TResultSnapshot>();
    // The kind is copied now, with the keys it belongs to, so a later change of the fixed panel
    // cannot make the query read album keys as composition keys.
    const TEnumTags fixed = oLayout.Fixed;
    oCalls->Run(
        [fixed, fKeys, fOrdered, rows](TLibrarySession& fSession) {
            return entryTitles(fSession, fixed, fKeys, fOrdered, *rows);
        },
        [this, rows, fOp, then = std::move(fThen)](bool fOk) {
            // Ordered by the engine already: the rows go as they come.
            if (fOk)
                queueRows(*rows, fOp, false);
            if (then)
                then();
        });
}

// Only two or more selected entries need a query. With one or none, the titles already held in
// oTitles are queued, and queueRows sorts them itself; for the query, the sort is done by
// entryTitles instead.
void TSelectionBrowser::playCommand(TQueueOp fOp) {
    const QList<qint64> keys = FixedPanel()->SelectedKeys();
    if (keys.size() < 2) {
        queueRows(oTitles, fOp, true);
        return;
    }
    playEntries(keys, fOp, true);
}

void TSelectionBrowser::PlayNow() {
    playCommand(TQueueOp::Now);
}
void TSelectionBrowser::PlayNext() {
    playCommand(TQueueOp::Next);
}
void TSelectionBrowser::PlayLast() {
    playCommand(TQueueOp::Last);
}
void TSelectionBrowser::PlayFirst() {
    playCommand(TQueueOp::First);
}

// A drag takes at most kMaxEntries entries and skips the sort, so the tracks are appended in the
// order the query returns them.
void TSelectionBrowser::DragPlay() {
    const QList<qint64> keys = selectedFixedKeys(true, kMaxEntries);
    if (!keys.isEmpty())
        playEntries(keys, TQueueOp::Drag, false);
}

// Works like playEntries, but the keys are those of single titles. The query sets no sort here, so
// queueRows is asked to order the rows.
void TSelectionBrowser::playTitleKeys(const QList<qint64>& fKeys, TQueueOp fOp) {
    if (fKeys.isEmpty())
        return;
    auto rows = std::make_shared<TResultSnapshot>();
    oCalls->Run(
        [fKeys, rows](TLibrarySession& fSession) {
            TLibManagerPlayer* man = fSession.Manager();
            if (!man || !fSession.Connected() || !man->Titles())
                return false;
            TDBDataset* ds = man->Titles()->Multi(fKeys);
            if (!ds)
                return false;
            *rows = ds->Snapshot();
            // The rows were copied on the line before, so the dataset can be closed ahead of the
            // callback that reads them.
            ds->Close();
            return true;
        },
        [this, rows, fOp](bool fOk) {
            if (fOk)
                queueRows(*rows, fOp, true);
        });
}

void TSelectionBrowser::PlayTitlesNow(const QList<qint64>& fTitleKeys) {
    playTitleKeys(fTitleKeys, TQueueOp::Now);
}
void TSelectionBrowser::PlayTitlesFirst(const QList<qint64>& fTitleKeys) {
    playTitleKeys(fTitleKeys, TQueueOp::First);
}
void TSelectionBrowser::PlayTitlesLast(const QList<qint64>& fTitleKeys) {
    playTitleKeys(fTitleKeys, TQueueOp::Last);
}

// Picks one row of the fixed panel: with n rows, bounded(n) gives 0 to n - 1, so n must be above
// zero first. Returns -1 for an empty panel or a key that is not a number; callers must test for k
// >= 0.
qint64 TSelectionBrowser::randomFixedKey() const {
    const int n = FixedPanel()->RowCount();
    if (n <= 0)
        return -1;
    bool ok = false;
    const qint64 k = FixedPanel()->KeyAt(int(QRandomGenerator::global()->bounded(n))).toLongLong(&ok);
    return ok ? k : -1;
}

void TSelectionBrowser::PlayRandomNow() {
    if (const qint64 k = randomFixedKey(); k >= 0)
        playEntries({k}, TQueueOp::RandomNow, true);
}

void TSelectionBrowser::PlayRandomLast() {
    if (const qint64 k = randomFixedKey(); k >= 0)
        playEntries({k}, TQueueOp::RandomLast, true);
}

// Draws 20 compositions or 5 albums and queues each pick with a query of its own. fErase empties
// the queue before any of them is asked for.
void TSelectionBrowser::RandomProgram(bool fErase) {
    if (fErase)
        oContext.Player().Clear();
    const int picks = oLayout.Fixed == etComposition ? 20 : 5;
    QList<qint64> keys;
    for (int i = 0; i < picks; ++i) // independent picks: an entry may come twice
        if (const qint64 k = randomFixedKey(); k >= 0)
            keys << k;
    // The external player gets the queue once, when every pick is in.
    auto left = std::make_shared<qsizetype>(keys.size());
    // The counter is set to the full number of keys before the first query starts, so it cannot
    // reach zero early. With 5 keys it goes 5, 4, 3, 2, 1, 0, and the fifth callback sends the
    // queue. Without keys the loop does not run and nothing is sent.
    for (qint64 k : keys)
        playEntries({k}, TQueueOp::ProgramPick, true, [this, left] {
            // The decrement stands first in the condition so that it happens for each pick,
            // whatever the setting says.
            if (--*left == 0 && oContext.Settings().UseExternalPlayer)
                SendQueueToExternalPlayer(oContext.Player().Player(), oContext.Settings().ExternalPlayer);
        });
}

// --- booklets, links, metadata ---

bool TSelectionBrowser::open(const QUrl& fUrl) {
    // oOpener, when set, takes the place of the desktop's own handler, for booklets and links
    // alike.
    return oOpener ? oOpener(fUrl) : QDesktopServices::openUrl(fUrl);
}

// Finds one file for each entry and hands the paths to fDone. fDone is called on failure too, with
// an empty list, so the caller needs no error path of its own.
void TSelectionBrowser::firstFiles(const QList<qint64>& fKeys, std::function<void(const QStringList&)> fDone) {
    auto paths = std::make_shared<QStringList>();
    const QChar kind = FixedPanelChar();
    oCalls->Run(
        [fKeys, kind, paths](TLibrarySession& fSession) {
            TLibManagerPlayer* man = fSession.Manager();
            if (!man || !fSession.Connected() || !man->Titles())
                return false;
            for (qint64 k : fKeys) {
                QString path;
                // An entry without a file adds nothing, so the paths may be fewer than the keys
                // and must not be matched to them by position.
                if (man->Titles()->FindFirstFileForAlbumOrCompo(kind, k, path))
                    *paths << path;
            }
            return true;
        },
        [paths, done = std::move(fDone)](bool) { done(*paths); });
}

// Looks for PDF files starting from one track file of each selected entry. A failed query gives no
// paths and so ends in the same "No Pdf file found" message as an album without a booklet.
void TSelectionBrowser::OpenBooklets() {
    const QList<qint64> keys = selectedFixedKeys(true);
    if (keys.isEmpty())
        return;
    firstFiles(keys, [this](const QStringList& fPaths) {
        const QStringList pdfs = PdfFilesBeside(fPaths);
        if (pdfs.isEmpty()) {
            quorvel::ShowInformation(quorvel::TrText("No Pdf file found"));
            return;
        }
        for (const QString& f : pdfs)
            open(QUrl::fromLocalFile(f));
    });
}

// Reads the links from the tags of one file per selected entry, then opens them in the callback.
// Here the worker step needs the tagger as well as the titles; if either is null, the list stays
// empty and the user is told that there is no URL.
void TSelectionBrowser::OpenLinks() {
    const QList<qint64> keys = selectedFixedKeys(true);
    if (keys.isEmpty())
        return;
    auto links = std::make_shared<QStringList>();
    const QChar kind = FixedPanelChar();
    oCalls->Run(
        [keys, kind, links](TLibrarySession& fSession) {
            TLibManagerPlayer* man = fSession.Manager();
            if (!man || !fSession.Connected() || !man->Titles() || !man->Tagger())
                return false;
            for (qint64 k : keys) {
                QString path;
                if (man->Titles()->FindFirstFileForAlbumOrCompo(kind, k, path))
                    man->Tagger()->GetLinks(path, *links);
            }
            return true;
        },
        [this, links](bool) {
            const QStringList all = SortedUnique(*links);
            if (all.isEmpty()) {
                quorvel::ShowInformation(quorvel::TrText("No URL present"));
                return;
            }
            // SafeWebLink answers with an invalid URL for a link that must not open. Such links
            // are gathered and shown in one warning after the loop, so a bad link does not stop
            // the others.
            QStringList refused;
            for (const QString& l : all) {
                const QUrl url = SafeWebLink(l);
                if (url.isValid())
                    open(url);
                else
                    refused << l;
            }
            if (!refused.isEmpty())
                quorvel::ShowWarning(quorvel::TrText("This link was not opened (only http and https links open):") +
                                     QLatin1Char('\n') + refused.join(QLatin1Char('\n')));
        });
}

// Collects the file path of every title of at most kMaxEntries selected entries and passes them on
// by signal. A failed query ends silently, without a message.
void TSelectionBrowser::ShowMetadata() {
    const QList<qint64> keys = selectedFixedKeys(true, kMaxEntries);
    if (keys.isEmpty())
        return;
    auto rows = std::make_shared<TResultSnapshot>();
    const TEnumTags fixed = oLayout.Fixed;
    oCalls->Run([fixed, keys, rows](TLibrarySession& fSession) { return entryTitles(fSession, fixed, keys, false, *rows); },
                [this, rows](bool fOk) {
                    if (!fOk)
                        return;
                    QStringList paths;
                    for (int r = 0; r < rows->RowCount(); ++r)
                        paths << pathOfRow(*rows, r);
                    if (!paths.isEmpty())
                        emit MetadataRequested(paths);
                });
}

// --- saved views ---

namespace {

// Builds the operations that the save and the recover dialog share; each caller adds its own Save
// or Recover. The lambdas keep the bare fCalls pointer, so the result must not outlive it. They
// use RunAndWait because the dialog needs the answer as a return value; on failure it gets an
// empty list, an empty text or false.
TViewStoreOps viewOps(TWorkerCalls* fCalls) {
    TViewStoreOps ops;
    ops.Names = [fCalls] {
        auto names = std::make_shared<QStringList>();
        fCalls->RunAndWait([names](TLibrarySession& fSession) {
            if (!fSession.Manager() || !fSession.Connected())
                return false;
            TViewsKeeper(fSession.Manager()->DBObj()).GetViewLabels(*names);
            return true;
        });
        return *names;
    };
    ops.Summary = [fCalls](const QString& fName) {
        auto text = std::make_shared<QString>();
        fCalls->RunAndWait([text, fName](TLibrarySession& fSession) {
            if (!fSession.Manager() || !fSession.Connected())
                return false;
            // The view is loaded into a local keeper just to describe it, so asking for a summary
            // changes nothing in the browser.
            TViewsKeeper keeper(fSession.Manager()->DBObj());
            if (!keeper.Recover(fName))
                return false;
            // Captions in the language shown now.
            *text = keeper.ColumnsStrings([](const QString& fId) {
                // An identifier that matches no tag gets an empty caption.
                const auto tag = quorvel::TagFromIdentifier(fId);
                return tag ? MenuCaption(*tag) : QString();
            });
            return true;
        });
        return *text;
    };
    ops.Delete = [fCalls](const QString& fName) {
        return fCalls->RunAndWait([fName](TLibrarySession& fSession) {
            return fSession.Manager() && fSession.Connected() &&
                   TViewsKeeper(fSession.Manager()->DBObj()).Delete(fName);
        });
    };
    return ops;
}

// Carries a view between the browser and the worker's session, so that the worker never touches
// the widgets. A geometry of four zeros stands for a maximised window.
struct TViewContent {
    int Height = 0, Width = 0, Left = 0, Top = 0;
    TColumnsSettingRec Cols;
    QStringList Fields, Values;
};

} // namespace

// The view is gathered before the dialog opens, so what is saved is the state at the time of the
// command. A null fBounds leaves the four zeros that RecoverView reads as maximised.
void TSelectionBrowser::SaveCurrentView(const QRect& fBounds) {
    TViewContent view;
    if (!fBounds.isNull()) {
        view.Height = fBounds.height();
        view.Width = fBounds.width();
        view.Left = fBounds.left();
        view.Top = fBounds.top();
    }
    WriteLayout(view.Cols);
    ViewValues(view.Fields, view.Values);
    TViewStoreOps ops = viewOps(oCalls);
    // The view is captured by value, so each save attempt in the dialog starts from the same
    // content, whatever name is typed.
    ops.Save = [this, view](const QString& fName) {
        return oCalls->RunAndWait([view, fName](TLibrarySession& fSession) {
            if (!fSession.Manager() || !fSession.Connected())
                return false;
            TViewsKeeper keeper(fSession.Manager()->DBObj());
            keeper.Height = view.Height;
            keeper.Width = view.Width;
            keeper.Left = view.Left;
            keeper.Top = view.Top;
            keeper.cols = view.Cols;
            keeper.DBField = view.Fields;
            keeper.FilteredValue = view.Values;
            return keeper.Save(fName);
        });
    };
    TSaveViewDialog dialog(ops, this);
    dialog.exec();
}

// Asks first whether any view is stored, to avoid opening an empty list. No connection counts as
// no view and gives the same message.
void TSelectionBrowser::RecoverView() {
    const bool any = oCalls->RunAndWait([](TLibrarySession& fSession) {
        return fSession.Manager() && fSession.Connected() && TViewsKeeper(fSession.Manager()->DBObj()).IsThereData();
    });
    if (!any) {
        quorvel::ShowInformation(quorvel::TrText("You need to first save a view"));
        return;
    }
    // Filled by the Recover operation while the dialog runs and read below only once the dialog is
    // accepted. A failed Recover returns before it changes any field.
    auto view = std::make_shared<TViewContent>();
    TViewStoreOps ops = viewOps(oCalls);
    ops.Recover = [this, view](const QString& fName) {
        return oCalls->RunAndWait([view, fName](TLibrarySession& fSession) {
            if (!fSession.Manager() || !fSession.Connected())
                return false;
            TViewsKeeper keeper(fSession.Manager()->DBObj());
            if (!keeper.Recover(fName))
                return false;
            view->Height = keeper.Height;
            view->Width = keeper.Width;
            view->Left = keeper.Left;
            view->Top = keeper.Top;
            view->Cols = keeper.cols;
            view->Fields = keeper.DBField;
            view->Values = keeper.FilteredValue;
            return true;
        });
    };
    TViewListDialog dialog(ops, true, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Every filter off, the view's geometry and layout, then its choices.
    oText.clear();
    oRating.clear();
    oRecent = 0;
    emit FiltersCleared();
    // Saved zeros add up to 0 and send an empty QRect. Height 600, width 800, left 10 and top 20
    // add up to 1430 and send QRect(10, 20, 800, 600).
    const bool maximised = view->Height + view->Width + view->Left + view->Top == 0;
    emit ViewRecovered(maximised ? QRect() : QRect(view->Left, view->Top, view->Width, view->Height));
    // The layout has to come before the values, since the values are selected in the panels it
    // puts in place.
    RestoreLayout(view->Cols.panelfixed, view->Cols.panelorder, view->Cols.panelwidth);
    SelectViewValues(view->Fields, view->Values);
}

} // namespace quorvel::browser
