#pragma once
// Work that must not stall the window (grouping thousands of rows, reading
// and decoding a picture) runs on the global thread pool; its result comes
// back to the window thread through the event loop and is handed to the
// owner's continuation, unless the owner was destroyed meanwhile.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace quorvel::gallery {

// fWork() runs on a pool thread and must only touch what it captured by
// value; fDone(result) runs on the window thread while fOwner lives.
template <typename TWork, typename TDone>
void RunOffThread(QObject* fOwner, TWork fWork, TDone fDone) {
    QPointer<QObject> owner(fOwner);
    QThreadPool::globalInstance()->start([owner, fWork, fDone] {
        auto result = fWork();
        // Back on the window thread, where the pointer may be read.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [owner, fDone, result = std::move(result)]() mutable {
                if (owner)
                    fDone(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorvel::gallery
