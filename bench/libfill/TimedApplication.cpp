#include "TimedApplication.h"

#include <QElapsedTimer>
#include <QThread>

namespace quorvel::bench {

bool TTimedApplication::notify(QObject* fReceiver, QEvent* fEvent) {
    // Only the window thread's events (workers' go through here too).
    if (QThread::currentThread() != thread())
        return QApplication::notify(fReceiver, fEvent);
    if (oDepth > 0 || !fReceiver) {
        // An event loop of its own inside the event (a modal window, a
        // wait): the events it runs keep the window alive, so the outer one
        // is no stall.
        if (oDepth > 0 && QThread::currentThread()->loopLevel() > oBaseLevel)
            oNestedLoop = true;
        return QApplication::notify(fReceiver, fEvent);
    }
    oBaseLevel = QThread::currentThread()->loopLevel();
    oNestedLoop = false;
    // Named before: the receiver may be gone after (deleteLater).
    const char* cls = fReceiver->metaObject()->className();
    const QString name = fReceiver->objectName();
    const int type = int(fEvent->type());
    ++oDepth;
    QElapsedTimer t;
    t.start();
    const bool done = QApplication::notify(fReceiver, fEvent);
    const qint64 ns = t.nsecsElapsed();
    --oDepth;
    if (ns > oLongestNs && !oNestedLoop) {
        oLongestNs = ns;
        oWhat = QStringLiteral("%1 ms (%2 \"%3\", event %4)")
                    .arg(ns / 1e6, 0, 'f', 1)
                    .arg(QString::fromLatin1(cls), name)
                    .arg(type);
    }
    return done;
}

void TTimedApplication::ResetLongest() {
    oLongestNs = 0;
    oWhat.clear();
}

QString TTimedApplication::Longest() const { return oWhat.isEmpty() ? QStringLiteral("none") : oWhat; }

} // namespace quorvel::bench
