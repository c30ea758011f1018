#pragma once
// The window benchmarks' connection: the worker opens the library and the
// window thread waits for the answer in its event loop.
#include "LibraryWorker.h"

#include <QEventLoop>
#include <QObject>

namespace quorvel::bench {

// True once fWorker is connected to fLibrary.
inline bool OpenLibrary(quorvel::context::TLibraryWorker& fWorker, const QString& fLibrary) {
    QEventLoop loop;
    QObject::connect(&fWorker, &quorvel::context::TLibraryWorker::ConnectionChanged, &loop, &QEventLoop::quit);
    fWorker.Open(fLibrary);
    loop.exec();
    return fWorker.IsConnected();
}

} // namespace quorvel::bench
