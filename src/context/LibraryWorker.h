#pragma once
// TLibraryWorker: the library session on a thread of its own. The window asks
// for work (connect, requery, scan, any other library command) and gets the
// results, progress lines and errors back as signals, queued to the thread
// it lives on; nothing it asks for blocks that thread. Requests run one after
// the other in the order given. Messages the library raises on the worker
// (errors, questions) are shown by the message handler of the worker
// object's own thread; a question waits for its answer.
#include "LibManager.h"
#include "LibraryRequests.h"
#include "UserMessages.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class TLibManagerPlayer;
class TLibrarySession;

namespace quorvel::context {

// Puts the whole selection of fRequest into the filter engine and runs it:
// what a requery does on the worker's thread (tools and benchmarks call it on
// their own).
void ApplySelection(TLibManagerPlayer& fManager, const TSelectionRequest& fRequest);

class TLibraryWorker : public QObject {
    Q_OBJECT
public:
    explicit TLibraryWorker(QObject* fParent = nullptr);
    // Stops the running command, drops the requests not started yet and
    // closes the session on the worker's thread before returning.
    ~TLibraryWorker() override;

    // Each request returns its number, which its answers carry.
    // The player's start-up connection (see TLibrarySession::OpenForPlayer).
    quint64 OpenForPlayer();
    // A given library file (fFile empty: the settings file's, as the tools
    // open it), the full-text index with it.
    quint64 Open(const QString& fFile);
    quint64 ConnectTo(const QString& fFile);
    quint64 Disconnect();
    // Disconnects and connects again to the same library.
    quint64 Reconnect();
    // A requery of the titles and the panels. Only the newest requery is
    // answered: one made stale by a newer request is skipped, or its rows
    // dropped, and neither TitlesHead nor SelectionReady is sent for it.
    quint64 Requery(const TSelectionRequest& fRequest);
    quint64 Scan(const TScanRequest& fRequest);
    // Any other library command, run on the worker's thread with the session
    // (connected or not); its result is CommandFinished's.
    quint64 Run(std::function<bool(TLibrarySession&)> fWork);

    // From any thread: the command running now stops at its next step (a scan
    // at the next file). Commands that start later are not affected.
    void RequestStop();
    bool IsLatestRequery(quint64 fId) const { return fId == oLatestRequery.load(); }

    // The connection as last reported (any thread).
    bool IsConnected() const;
    QString LibraryFile() const;

    // Who shows the messages relayed from the worker, on this object's
    // thread; empty: the message handler of this object's thread.
    void SetMessageHandler(quorvel::TMessageHandler fHandler) { oMessages = std::move(fHandler); }

    // Rows of the titles sent ahead (TitlesHead) while the rest is read.
    void SetFirstRows(int fRows) { oFirstRows.store(fRows); }

signals:
    void ConnectionChanged(quint64 fId, bool fConnected, const QString& fFile, const QString& fError);
    // The first rows of the titles of a requery, before the rest is read.
    void TitlesHead(quint64 fId, const quorvel::db::TResultSnapshot& fTitles);
    // The panels of a reload, read before its titles (the same rows come
    // again in SelectionReady).
    void PanelsReady(quint64 fId, const QList<quorvel::context::TPanelRows>& fPanels);
    void SelectionReady(quint64 fId, const quorvel::context::TSelectionResult& fResult);
    void CommandStarted(quint64 fId);
    void Progress(const QString& fText);
    void ProgressCaption(const QString& fText);
    void LogLine(const QString& fText);
    void ErrorLine(const QString& fText);
    void ScanFinished(quint64 fId, const TScanSummary& fSummary);
    void CommandFinished(quint64 fId, bool fOk);
    // A database event of the connected library ("STOP", "PLAY").
    void DatabaseEvent(const QString& fName);

private:
    struct TCore;
    void post(std::function<void()> fWork);
    quint64 connectRequest(std::function<bool(QString*)> fConnect);
    quint64 runCommand(std::function<bool(TLibrarySession&, quint64 fId)> fWork);
    bool ask(int fKind, const QString& fText);
    bool show(int fKind, const QString& fText) const;

    std::unique_ptr<TCore> d;
    quorvel::TMessageHandler oMessages;
    QThread* oThread = nullptr;
    std::atomic<quint64> oNextId{0};
    std::atomic<quint64> oLatestRequery{0};
    std::atomic<int> oFirstRows{2000};
    std::atomic<bool> oClosing{false};
};

} // namespace quorvel::context

Q_DECLARE_METATYPE(TScanSummary)
