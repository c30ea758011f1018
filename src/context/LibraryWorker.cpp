/*
 * Runs one library session on a thread of its own, so that callers never wait for the database.
 * Connections, requeries and commands each take a number, queue a closure for the worker's thread
 * and return; the closures run one at a time in the order posted and answer with signals carrying
 * that number. A connection publishes its outcome under a lock for readers on other threads, a
 * requery is dropped once a newer one exists, and a command runs with progress reporting and can
 * be stopped. The destructor stops running work, closes the session on the worker's thread and
 * joins it.
 */
#include "LibraryWorker.h"

#include "BackgroundThread.h"
#include "DBDataset.h"
#include "DBEventAlerter.h"
#include "DBFirebirdIBDAC.h"
#include "LibManagerPlayer.h"
#include "LibrarySession.h"
#include "Tagger.h"
#include "UserMessages.h"

#include <QMutex>
#include <QThread>

#include <future>

namespace quorvel::context {

namespace {
// Queued signals between threads copy their arguments, for which Qt must know these types. The
// static makes the registration happen once, however many workers are made.
void registerTypes() {
    static const bool once = [] {
        qRegisterMetaType<quorvel::db::TResultSnapshot>();
        qRegisterMetaType<TSelectionResult>();
        qRegisterMetaType<QList<TPanelRows>>();
        qRegisterMetaType<TScanSummary>();
        return true;
    }();
    (void)once;
}

// Every panel's rows as the manager holds them.
QList<TPanelRows> panelRows(TLibManagerPlayer& fMan) {
    // A panel without a dataset is left out, so the list can be shorter than Panels: match rows by
    // Tag, not by position.
    QList<TPanelRows> out;
    for (TEnumTags tag : std::as_const(fMan.Panels))
        if (TDBDataset* panel = fMan.PanelDataset(tag))
            out.append(TPanelRows{tag, panel->Snapshot()});
    return out;
}

// A request that lists the whole library: no choice, no filter.
bool isReload(const TSelectionRequest& fRequest) {
    // Panels alone do not count as a choice, and neither does a text of blanks.
    return fRequest.Reload || (fRequest.Choices.isEmpty() && fRequest.Rating.isEmpty() && fRequest.Recent <= 0 &&
                               fRequest.Text.trimmed().isEmpty());
}

} // namespace

// Each request holds the complete state, so nothing may remain from the one before. Three ways
// lead on from here: reload everything, filter by text alone, or combine choices, filters and
// text.
void ApplySelection(TLibManagerPlayer& fMan, const TSelectionRequest& fRequest) {
    fMan.SetFilteringMode(false);
    if (!fRequest.Panels.isEmpty()) {
        fMan.ClearInputs();
        fMan.Panels = fRequest.Panels;
        // SelectedValues and SelectedKeyValues run parallel to Panels: three panels need three
        // empty entries in each.
        for (qsizetype i = 0; i < fRequest.Panels.size(); ++i) {
            fMan.SelectedValues << QString();
            fMan.SelectedKeyValues << QString();
        }
    }
    const bool noChoice = fRequest.Choices.isEmpty() && fRequest.Rating.isEmpty() && fRequest.Recent <= 0;
    if (isReload(fRequest)) {
        fMan.ReloadLibraryData();
        return;
    }
    // A reload has already returned, so without a choice only the text can be left.
    if (noChoice) {
        fMan.FilterLibrary(fRequest.Text);
        return;
    }
    // With panels given the inputs were cleared above, and clearing them again would lose the
    // panel list just set.
    if (fRequest.Panels.isEmpty())
        fMan.ClearInputs();
    for (const TPanelChoice& c : fRequest.Choices)
        fMan.SelectInPanel(c.Tag, c.Key, c.Caption);
    // The recently-added filter wins over the rating: with Recent 50 and Rating "5" the rating is
    // not applied.
    if (fRequest.Recent > 0)
        fMan.RequeryLastEntries(fRequest.Recent);
    else if (!fRequest.Rating.isEmpty())
        fMan.RequeryFromSearchFavorite(fRequest.Rating);
    if (!fRequest.Text.trimmed().isEmpty())
        fMan.SetSearchParametersNew2(fRequest.Text);
    fMan.PanelSelected(!fRequest.Choices.isEmpty(),
                       fRequest.Choices.isEmpty() ? etTrackNumber : fRequest.Choices.last().Tag);
    fMan.RequeryAllData();
}

struct TLibraryWorker::TCore {
    QObject* Target = nullptr; // lives on the worker's thread
    // Made, replaced and closed on the worker's thread, under SessionLock
    // when the manager may change (connections); other threads only reach
    // its stop flag, under that lock.
    std::unique_ptr<TLibrarySession> Session;
    std::unique_ptr<TDBEventAlerter> Alerter;
    std::unique_ptr<quorvel::TMessageScope> Messages;
    // Held through a whole connection attempt, which can take long, so RequestStop only tries it.
    QMutex SessionLock;
    // The connection as last reported.
    mutable QMutex StateLock;
    // Kept apart from the session under a lock of their own, so that reading them does not wait
    // for a connection being made.
    bool Connected = false;
    QString File;

    // A new session is not opened yet, so callers must still check its Manager() or DB() for null.
    TLibrarySession& session() {
        if (!Session)
            Session = std::make_unique<TLibrarySession>();
        return *Session;
    }
    // With SessionLock held.
    void closeSession() { Session.reset(); }
    // Has to run before the session is replaced or closed, as the alerter was made by that
    // session's database.
    void stopAlerter() {
        if (Alerter)
            Alerter->Stop();
        Alerter.reset();
    }
};

TLibraryWorker::TLibraryWorker(QObject* fParent) : QObject(fParent), d(std::make_unique<TCore>()) {
    registerTypes();
    oThread = new QThread();
    oThread->setObjectName(QStringLiteral("library worker"));
    // Has no parent, because Qt does not move an object with a parent to another thread. Closures
    // sent to it run on the worker's thread.
    d->Target = new QObject();
    d->Target->moveToThread(oThread);
    // Qt carries out this deletion while the thread finishes, so the target goes on the thread it
    // lives on.
    QObject::connect(oThread, &QThread::finished, d->Target, &QObject::deleteLater);
    oThread->start();
    // Messages raised on the worker are shown on this object's thread.
    post([this] {
        quorvel::LowerCurrentThreadPriority();
        // Made on the worker because a message scope serves the thread that makes it; as the first
        // work posted, it is in place before a library is opened.
        d->Messages = std::make_unique<quorvel::TMessageScope>(
            [this](quorvel::TMessageKind fKind, const QString& fText) { return ask(int(fKind), fText); });
    });
}

TLibraryWorker::~TLibraryWorker() {
    // Set first: from here on queued work is skipped when its turn comes, and a question waiting
    // in ask() is answered "No".
    oClosing = true;
    RequestStop();
    // The session is closed on the thread that made it.
    QMetaObject::invokeMethod(
        d->Target,
        [this] {
            // Sent directly and not through post(), which would skip it now that oClosing is set.
            d->stopAlerter();
            QMutexLocker l(&d->SessionLock);
            d->closeSession();
            d->Messages.reset();
        },
        Qt::QueuedConnection);
    oThread->quit();
    // The closures use this object, so it must not go before the thread has ended.
    oThread->wait();
    delete oThread;
}

bool TLibraryWorker::show(int fKind, const QString& fText) const {
    if (oMessages)
        return oMessages(quorvel::TMessageKind(fKind), fText);
    return quorvel::ShowMessage(quorvel::TMessageKind(fKind), fText);
}

// Called on the worker's thread; the message itself is shown on this object's thread. Only a
// question waits for its answer, other messages are queued and give false at once.
bool TLibraryWorker::ask(int fKind, const QString& fText) {
    if (quorvel::TMessageKind(fKind) != quorvel::TMessageKind::Question) {
        QMetaObject::invokeMethod(
            this, [this, fKind, fText] { show(fKind, fText); }, Qt::QueuedConnection);
        return false;
    }
    // Shared with the queued closure, which may still run after this method has given up waiting
    // and returned; a local promise would be gone by then.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> reply = answer->get_future();
    QMetaObject::invokeMethod(
        this, [this, fKind, fText, answer] { answer->set_value(show(fKind, fText)); }, Qt::QueuedConnection);
    // Closing the worker answers "No" rather than waiting for a window that
    // no longer reads its messages.
    while (reply.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (oClosing)
            return false;
    return reply.get();
}

// The one way for requests to reach the session. Closing is tested when the work starts, not when
// it is posted, so work already queued is skipped as well.
void TLibraryWorker::post(std::function<void()> fWork) {
    QMetaObject::invokeMethod(
        d->Target,
        [this, work = std::move(fWork)] {
            if (!oClosing)
                work();
        },
        Qt::QueuedConnection);
}

// The frame shared by all connection changes: stop the alerter, connect under the lock, set up a
// new alerter, publish the state, then send the signal.
quint64 TLibraryWorker::connectRequest(std::function<bool(QString*)> fConnect) {
    const quint64 id = ++oNextId;
    post([this, id, connect = std::move(fConnect)] {
        d->stopAlerter();
        QString error;
        {
            QMutexLocker l(&d->SessionLock);
            // The returned value is not used: the outcome is read from the session below, which is
            // why Disconnect can simply return false.
            connect(&error);
        }
        TLibrarySession& s = d->session();
        const bool connected = s.Connected();
        const QString file = connected ? s.Manager()->LastConnectedDB() : QString();
        if (connected && s.DB()) {
            d->Alerter.reset(s.DB()->CreateEventAlerter(nullptr));
            if (d->Alerter)
                s.DB()->SetEventProc(
                    d->Alerter.get(), [this](QObject*, const QString& fName, int) { emit DatabaseEvent(fName); },
                    QStringLiteral("STOP;PLAY;LOADLIB"));
        }
        {
            // Published before the signal, so a slot that calls IsConnected() or LibraryFile()
            // sees the new state.
            QMutexLocker l(&d->StateLock);
            d->Connected = connected;
            d->File = file;
        }
        emit ConnectionChanged(id, connected, file, error);
    });
    return id;
}

quint64 TLibraryWorker::OpenForPlayer() {
    return connectRequest([this](QString* fError) {
        // Runs inside connectRequest with SessionLock held, as closeSession() requires.
        d->closeSession();
        return d->session().OpenForPlayer(fError);
    });
}

quint64 TLibraryWorker::Open(const QString& fFile) {
    return connectRequest([this, fFile](QString* fError) {
        d->closeSession();
        return d->session().Open(fFile, fError);
    });
}

quint64 TLibraryWorker::ConnectTo(const QString& fFile) {
    return connectRequest([this, fFile](QString* fError) {
        // Keeps the session and its manager when there is one, unlike Open, which starts with a
        // new session.
        TLibrarySession& s = d->session();
        if (!s.Manager())
            return s.Open(fFile, fError);
        return s.ConnectTo(fFile, fError);
    });
}

quint64 TLibraryWorker::Disconnect() {
    return connectRequest([this](QString*) {
        d->session().Disconnect();
        return false;
    });
}

quint64 TLibraryWorker::Reconnect() {
    return connectRequest([this](QString* fError) {
        TLibrarySession& s = d->session();
        // Nothing to reconnect, yet ConnectionChanged is still sent with this request's number.
        if (!s.DB())
            return false;
        const QString file = s.DB()->DBFileName;
        return s.ConnectTo(file, fError);
    });
}

quint64 TLibraryWorker::Requery(const TSelectionRequest& fRequest) {
    const quint64 id = ++oNextId;
    // Set on the calling thread before posting, so older requeries notice at once. If 8 and 9
    // arrive while 7 runs, 7 sends no further results, 8 is skipped at its turn and 9 answers.
    // Commands share the numbering but do not make a requery stale.
    oLatestRequery = id;
    post([this, id, fRequest] {
        if (!IsLatestRequery(id))
            return; // a newer requery follows
        TLibrarySession& s = d->session();
        TLibManagerPlayer* man = s.Manager();
        TSelectionResult result;
        if (man && s.Connected()) {
            // Both hooks send early parts while ApplySelection is still at work, and test again
            // whether a newer requery has arrived meanwhile.
            man->SetFirstTitlesHook(oFirstRows.load(), [this, id](const quorvel::db::TResultSnapshot& fRows) {
                if (IsLatestRequery(id))
                    emit TitlesHead(id, fRows);
            });
            man->SetPanelsReadHook([this, id, man] {
                if (IsLatestRequery(id))
                    emit PanelsReady(id, panelRows(*man));
            });
            ApplySelection(*man, fRequest);
            // The hooks hold this request's number, so they are removed before other work uses the
            // manager.
            man->SetFirstTitlesHook(0, {});
            man->SetPanelsReadHook({});
            if (!IsLatestRequery(id))
                return;
            if (TDBDataset* titles = man->TitlesDataset())
                result.Titles = titles->Snapshot();
            result.Panels = panelRows(*man);
        }
        // Without a connection the result is empty but still sent, so the request gets its answer.
        if (IsLatestRequery(id))
            emit SelectionReady(id, result);
        // The whole library is listed: the free-text filter's side
        // statements are made ready meanwhile, for the first search.
        if (man && s.Connected() && isReload(fRequest))
            man->PrepareSearch();
    });
    return id;
}

quint64 TLibraryWorker::Scan(const TScanRequest& fRequest) {
    return runCommand([this, fRequest](TLibrarySession& fSession, quint64 fId) {
        TLibManagerPlayer* man = fSession.Manager();
        if (!man || !fSession.Connected())
            return false;
        // The overrides last for this scan only: they are cleared below, and the next scan without
        // folders or formats goes by the settings again.
        if (!fRequest.Folders.isEmpty())
            man->Tagger()->OverrideScanFolders = fRequest.Folders;
        if (!fRequest.Formats.isEmpty())
            man->Tagger()->OverrideFormats = fRequest.Formats;
        else if (!fRequest.Folders.isEmpty() && man->Tagger()->ScanMasks().isEmpty())
            // Folders given without formats, and none chosen in the settings:
            // every format the program reads.
            man->Tagger()->OverrideFormats = TScanRequest::AllFormats();
        const bool done = fRequest.Full ? man->ScanFiles(true, true, false) : man->ScanFiles2(false);
        man->Tagger()->OverrideScanFolders.clear();
        man->Tagger()->OverrideFormats.clear();
        // Sent before CommandFinished, which follows when runCommand gets the result back.
        emit ScanFinished(fId, man->LastSummary());
        return done;
    });
}

quint64 TLibraryWorker::Run(std::function<bool(TLibrarySession&)> fWork) {
    return runCommand([work = std::move(fWork)](TLibrarySession& fSession, quint64) { return work(fSession); });
}

quint64 TLibraryWorker::runCommand(std::function<bool(TLibrarySession&, quint64)> fWork) {
    const quint64 id = ++oNextId;
    post([this, id, work = std::move(fWork)] {
        TLibrarySession& s = d->session();
        if (TLibManagerPlayer* man = s.Manager()) {
            // A stop asked of an earlier command must not end this one.
            man->StopFlag().Reset();
            TLibReporter reporter;
            reporter.Progress = [this](const QString& fText) { emit Progress(fText); };
            reporter.ProgressTitle = [this](const QString& fText) { emit ProgressCaption(fText); };
            // A log line comes as a list of columns, of which the first is passed on; an empty
            // list gives an empty text.
            reporter.Log = [this](const QVariantList& fLine) { emit LogLine(fLine.value(0).toString()); };
            reporter.ErrLog = [this](const QVariantList& fLine) { emit ErrorLine(fLine.value(0).toString()); };
            man->SetReporter(std::move(reporter));
        }
        emit CommandStarted(id);
        const bool ok = work(s, id);
        // Asked for again, because the work is handed the session and may have changed its
        // manager.
        if (TLibManagerPlayer* after = s.Manager())
            after->SetReporter({});
        emit CommandFinished(id, ok);
    });
    return id;
}

void TLibraryWorker::RequestStop() {
    // A connection being made has nothing to stop.
    if (!d->SessionLock.tryLock())
        return;
    // There is no manager until a library has been opened, and then there is nothing to stop.
    if (d->Session && d->Session->Manager())
        d->Session->Manager()->StopFlag().Request();
    d->SessionLock.unlock();
}

bool TLibraryWorker::IsConnected() const {
    QMutexLocker l(&d->StateLock);
    return d->Connected;
}

// The text is copied while the lock is held, so the worker may change it afterwards.
QString TLibraryWorker::LibraryFile() const {
    QMutexLocker l(&d->StateLock);
    return d->File;
}

} // namespace quorvel::context
