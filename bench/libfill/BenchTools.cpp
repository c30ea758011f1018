#include "BenchTools.h"

#include <ctime>

#include "FillLibrary.h"
#include "LargeAllocations.h"
#include "LibrarySession.h"
#include "LocalTime.h"
#include "TemplateLibrary.h"

#include <QFile>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace quorvel::bench {

void PrepareWindowProcess() {
    quorvel::MapLargeAllocations(); // as the player
    quorvel::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString OptionValue(const QStringList& fArgs, const char* fName, const QString& fDefault) {
    const qsizetype i = fArgs.indexOf(QLatin1String(fName));
    return i >= 0 && i + 1 < fArgs.size() ? fArgs.at(i + 1) : fDefault;
}

long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The variables are inherited by processes started afterwards, so call this before
// PrepareFilledLibrary if the child is to use the same home.
void UsePrivateHome(const QString& fRoot) {
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (fRoot + QLatin1Char('/') + QLatin1String(var)).toUtf8());
}

int FillLibraryFile(const QString& fLibrary, int fTitles, const std::function<void(TLibManagerPlayer&)>& fAfter) {
    TLibrarySession session;
    QString error;
    if (!session.Open(fLibrary, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (FillSyntheticLibrary(*session.Manager(), fTitles))
        std::printf("  library of %d titles filled in %.1f s\n", fTitles, t.elapsed() / 1000.0);
    if (fAfter)
        fAfter(*session.Manager());
    return 0;
}

bool PrepareFilledLibrary(const QString& fProgram, const QString& fLibrary, int fTitles) {
    if (!QFile::exists(fLibrary) && !quorvel::CreateLibraryFromTemplate(fLibrary))
        return false;
    return QProcess::execute(fProgram, {"--fill", "--library", fLibrary, "--titles", QString::number(fTitles)}) == 0;
}

qint64 MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

TStallMeter::TStallMeter() {
    oTicker.setInterval(10);
    QObject::connect(&oTicker, &QTimer::timeout, [this] { tick(); });
}

void TStallMeter::Start() {
    oLongest = 0;
    oLast = MonotonicNs();
    oGapFrom = oLast;
    oTicker.start();
}

double TStallMeter::StopMs() {
    // A last tick counts the gap still open, such as a stall that ended just before this call.
    tick();
    oTicker.stop();
    return oLongest / 1e6;
}

// With ticks at 0, 10 and 60 ms the longest gap is 50 ms and oGapFrom is at 10 ms. An equal gap
// later on does not replace the first.
void TStallMeter::tick() {
    const qint64 now = MonotonicNs();
    if (now - oLast > oLongest) {
        oLongest = now - oLast;
        oGapFrom = oLast;
    }
    oLast = now;
}

} // namespace quorvel::bench
