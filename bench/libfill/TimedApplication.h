#pragma once
// A QApplication for the window benchmarks that names what the window
// thread's longest stall was spent on.
#include <QApplication>
#include <QString>

namespace quorvel::bench {

// A QApplication that times every event it delivers on the window thread
// from the event loop (not those sent from inside another), to name what a stall was spent on.
class TTimedApplication : public QApplication {
public:
    TTimedApplication(int& fArgc, char** fArgv) : QApplication(fArgc, fArgv) {}
    bool notify(QObject* fReceiver, QEvent* fEvent) override;
    // Forgets the events timed so far.
    void ResetLongest();
    // The longest event since ResetLongest (not counting those that ran an
    // event loop of their own), in ms, and what it was:
    // "ms (receiver class "object name", event type)".
    QString Longest() const;

private:
    int oDepth = 0;
    int oBaseLevel = 0;       // the thread's event-loop level outside the event
    bool oNestedLoop = false; // the event ran an event loop of its own
    qint64 oLongestNs = 0;
    QString oWhat;
};

} // namespace quorvel::bench
