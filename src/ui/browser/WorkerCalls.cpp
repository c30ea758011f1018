/*
 * Hands library work to the worker and pairs each CommandFinished with the answer kept in oPending
 * under the command's id.
 */
#include "browser/WorkerCalls.h"

#include "LibraryWorker.h"

#include <QEventLoop>

namespace quorvel::browser {

TWorkerCalls::TWorkerCalls(quorvel::context::TLibraryWorker& fWorker, QObject* fParent)
    : QObject(fParent), oWorker(fWorker) {
    connect(&oWorker, &quorvel::context::TLibraryWorker::CommandFinished, this, [this](quint64 fId, bool fOk) {
        const auto it = oPending.find(fId);
        if (it == oPending.end())
            return;
        std::function<void(bool)> done = std::move(it.value());
        // The entry leaves the hash before the answer runs, so that an answer may itself call Run.
        oPending.erase(it);
        if (done)
            done(fOk);
        emit Answered();
    });
}

void TWorkerCalls::Run(std::function<bool(TLibrarySession&)> fWork, std::function<void(bool)> fDone) {
    const quint64 id = oWorker.Run(std::move(fWork));
    if (!fDone)
        fDone = [](bool) {};
    oPending.insert(id, std::move(fDone));
}

bool TWorkerCalls::RunAndWait(std::function<bool(TLibrarySession&)> fWork) {
    bool answered = false, result = false;
    QEventLoop loop;
    Run(std::move(fWork), [&](bool fOk) {
        answered = true;
        result = fOk;
        loop.quit();
    });
    // If the answer had already come, its quit would precede exec and the loop would wait with
    // nothing left to end it.
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace quorvel::browser
