#pragma once
// What the window benchmarks share: a private home, a library filled in a
// process of its own, the peak memory, and the longest stall of the window
// thread (the longest gap between ticks of a 10 ms timer).
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class TLibManagerPlayer;

namespace quorvel::bench {

// Before the application object of a window benchmark: the local time zone
// pinned and, unless one is chosen, the offscreen platform.
void PrepareWindowProcess();
// The value after the option fName ("--titles 1000") in fArgs, else fDefault.
QString OptionValue(const QStringList& fArgs, const char* fName, const QString& fDefault = {});

// Peak resident memory of this process, in KB.
long MaxRssKb();
// Points HOME and the XDG folders under fRoot.
void UsePrivateHome(const QString& fRoot);
// The "--fill" step: opens fLibrary and fills it with fTitles synthetic
// titles (kept from an earlier run when it has them); fAfter, when given,
// runs on the filled library. 0 on success.
int FillLibraryFile(const QString& fLibrary, int fTitles,
                    const std::function<void(TLibManagerPlayer&)>& fAfter = {});
// Makes fLibrary from the template when missing and fills it by running
// fProgram "--fill --library fLibrary --titles fTitles", so that the
// figures of the caller are its own. False on failure.
bool PrepareFilledLibrary(const QString& fProgram, const QString& fLibrary, int fTitles);

// The monotonic clock in ns (the clock the stall meter and the timed
// application share).
qint64 MonotonicNs();

class TStallMeter {
public:
    TStallMeter();
    void Start();
    // The longest gap since Start, in ms; the ticks stop.
    double StopMs();
    // Where the longest gap lay, on the monotonic clock (ns; see MonotonicNs).
    qint64 GapFromNs() const { return oGapFrom; }
    qint64 GapToNs() const { return oGapFrom + oLongest; }

private:
    void tick();
    QTimer oTicker;
    qint64 oLast = 0, oLongest = 0, oGapFrom = 0;
};

} // namespace quorvel::bench
