#include "TimedApplication.h"

#include "BenchTools.h"

#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace quorvel::bench {

namespace {

// The calling thread's processor time, in ns.
qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// "class event-type [width x height, parent class/name]".
QString describe(QObject* fReceiver, QEvent* fEvent) {
    QString what = QStringLiteral("%1 %2").arg(QString::fromLatin1(fReceiver->metaObject()->className())).arg(int(fEvent->type()));
    if (fReceiver->isWidgetType()) {
        const auto* w = static_cast<QWidget*>(fReceiver);
        const QWidget* parent = w->parentWidget();
        what += QStringLiteral(" %1x%2").arg(w->width()).arg(w->height());
        if (parent)
            what += QStringLiteral(" in %1/%2").arg(QString::fromLatin1(parent->metaObject()->className()), parent->objectName());
    }
    return what;
}

} // namespace

TTimedApplication::TTimedApplication(int& fArgc, char** fArgv)
    : QApplication(fArgc, fArgv), oTrace(qEnvironmentVariableIsSet("QUORVEL_TRACE_EVENTS")) {}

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
        if (!oTrace || !fReceiver || oDepth >= 6)
            return QApplication::notify(fReceiver, fEvent);
        // Traced: the events sent from inside the outer one, with their times.
        const size_t index = oInner.size();
        oInner.push_back({oDepth, describe(fReceiver, fEvent), 0, 0});
        ++oDepth;
        QElapsedTimer t;
        t.start();
        const qint64 cpu = threadCpuNs();
        const bool done = QApplication::notify(fReceiver, fEvent);
        oInner[index].Ns = t.nsecsElapsed();
        oInner[index].CpuNs = threadCpuNs() - cpu;
        --oDepth;
        return done;
    }
    oBaseLevel = QThread::currentThread()->loopLevel();
    oNestedLoop = false;
    oInner.clear();
    // Named before: the receiver may be gone after (deleteLater).
    const char* cls = fReceiver->metaObject()->className();
    const QString name = fReceiver->objectName();
    const int type = int(fEvent->type());
    ++oDepth;
    const qint64 started = MonotonicNs();
    const qint64 cpu = threadCpuNs();
    const bool done = QApplication::notify(fReceiver, fEvent);
    const qint64 ns = MonotonicNs() - started;
    const qint64 cpuNs = threadCpuNs() - cpu;
    --oDepth;
    if (oTrace && ns > 100000 && !oNestedLoop)
        oTop.push_back({started, ns, cpuNs,
                        QStringLiteral("%1 \"%2\" %3").arg(QString::fromLatin1(cls), name).arg(type)});
    if (ns > oLongestNs && !oNestedLoop) {
        oLongestNs = ns;
        // Time off the processor: the thread waited (a lock, other threads'
        // work it needs) or was preempted.
        oWhat = QStringLiteral("%1 ms, %2 ms on the processor (%3 \"%4\", event %5)")
                    .arg(ns / 1e6, 0, 'f', 1)
                    .arg(cpuNs / 1e6, 0, 'f', 1)
                    .arg(QString::fromLatin1(cls), name)
                    .arg(type);
        if (oTrace) {
            std::fprintf(stderr, "longest so far: %s\n", qUtf8Printable(oWhat));
            for (const TInner& e : oInner)
                if (e.Ns > 300000)
                    std::fprintf(stderr, "%*s%s: %.2f ms, %.2f ms on the processor\n", e.Depth * 2, "",
                                 qUtf8Printable(e.What), e.Ns / 1e6, e.CpuNs / 1e6);
        }
    }
    return done;
}

void TTimedApplication::ResetLongest() {
    oLongestNs = 0;
    oWhat.clear();
}

QString TTimedApplication::EventsBetween(qint64 fFromNs, qint64 fToNs) const {
    QString out;
    for (const TTopEvent& e : oTop)
        if (e.StartNs + e.Ns >= fFromNs && e.StartNs <= fToNs)
            out += QStringLiteral("  +%1 ms: %2 ms, %3 ms on the processor, %4\n")
                       .arg((e.StartNs - fFromNs) / 1e6, 0, 'f', 1)
                       .arg(e.Ns / 1e6, 0, 'f', 2)
                       .arg(e.CpuNs / 1e6, 0, 'f', 2)
                       .arg(e.What);
    return out;
}

QString TTimedApplication::Longest() const { return oWhat.isEmpty() ? QStringLiteral("none") : oWhat; }

} // namespace quorvel::bench
