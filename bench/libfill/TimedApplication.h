#pragma once
// A QApplication for the window benchmarks that names what the window
// thread's longest stall was spent on.
#include <QApplication>
#include <QString>

#include <vector>

namespace quorvel::bench {

// A QApplication that times every event it delivers on the window thread
// from the event loop (not those sent from inside another), to name what a
// stall was spent on, and how much of it the thread spent on the processor.
// With QUORVEL_TRACE_EVENTS set, each new longest event is written to the
// standard error with the events sent from inside it that took over 0.3 ms.
class TTimedApplication : public QApplication {
public:
    TTimedApplication(int& fArgc, char** fArgv);
    bool notify(QObject* fReceiver, QEvent* fEvent) override;
    // Forgets the events timed so far.
    void ResetLongest();
    // The longest event since ResetLongest (not counting those that ran an
    // event loop of their own), in ms, and what it was:
    // "ms (receiver class "object name", event type)".
    QString Longest() const;
    // Traced: the events (over 0.1 ms) that ran between fFromNs and fToNs on
    // the monotonic clock, one per line with when each started.
    QString EventsBetween(qint64 fFromNs, qint64 fToNs) const;

private:
    int oDepth = 0;
    int oBaseLevel = 0;       // the thread's event-loop level outside the event
    bool oNestedLoop = false; // the event ran an event loop of its own
    qint64 oLongestNs = 0;
    QString oWhat;
    const bool oTrace;
    struct TInner {
        int Depth;
        QString What;
        qint64 Ns, CpuNs;
    };
    std::vector<TInner> oInner; // traced: the events inside the current one
    struct TTopEvent {
        qint64 StartNs, Ns, CpuNs;
        QString What;
    };
    std::vector<TTopEvent> oTop; // traced: every top-level event over 0.1 ms
};

} // namespace quorvel::bench
