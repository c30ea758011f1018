#include "TimedApplication.h"

#include <QElapsedTimer>

namespace quorvel::bench {

bool TTimedApplication::notify(QObject* fReceiver, QEvent* fEvent) {
    if (oDepth > 0 || !fReceiver)
        return QApplication::notify(fReceiver, fEvent);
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
    if (ns > oLongestNs) {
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
