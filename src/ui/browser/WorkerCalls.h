#pragma once
// Library work asked by the browser: run on the library worker, answered on
// the window thread. The work writes its result into state it shares with
// the answer (captured by both); the answer runs when the worker reports
// the command finished, and never after this object is gone.
#include <QHash>
#include <QObject>

#include <functional>

class TLibrarySession;

namespace quorvel::context {
class TLibraryWorker;
}

namespace quorvel::browser {

class TWorkerCalls : public QObject {
    Q_OBJECT
public:
    TWorkerCalls(quorvel::context::TLibraryWorker& fWorker, QObject* fParent = nullptr);

    // fDone(ok) on this object's thread once fWork has run.
    void Run(std::function<bool(TLibrarySession&)> fWork, std::function<void(bool)> fDone = {});
    // The same, waiting for the answer in a local event loop (the window
    // keeps drawing); for the small look-ups of the saved-view windows.
    bool RunAndWait(std::function<bool(TLibrarySession&)> fWork);
    // Answers still to come.
    int Pending() const { return int(oPending.size()); }

signals:
    void Answered();

private:
    quorvel::context::TLibraryWorker& oWorker;
    QHash<quint64, std::function<void(bool)>> oPending;
};

} // namespace quorvel::browser
