// bench_main_window: the player's main window over a library of synthetic
// titles (100,000 by default), offscreen: the time from the start of the
// process to the grid showing its first rows and all of them, the peak
// memory, then search as you type (a word typed key by key: the time from
// the last key to the grid showing the rows it finds, with and without the
// box's pause), and the longest gap between ticks of a 10 ms timer on the
// window thread meanwhile.
//
// With --scan N (--dir DIR keeps the generated files): N new audio files
// added with "Add folders to the library" while the window shows (the scan's
// time and the longest stall), against the same incremental scan run as
// quorvelctl import runs it, each on its own copy of the library.
//
// bench_main_window [--library FILE] [--titles N] [--scan N] [--dir DIR]
#include "AppContext.h"
#include "AppFolders.h"
#include "AudioLibraryGenerator.h"
#include "BenchTools.h"
#include "LibCoreManager.h"
#include "LibManagerPlayer.h"
#include "LibrarySession.h"
#include "LibraryWorker.h"
#include "MainQuorvelPlayForm.h"
#include "Settings.h"
#include "Startup.h"
#include "SyntheticLibrary.h"
#include "Tagger.h"
#include "TemplateLibrary.h"
#include "TimedApplication.h"
#include "grid/TitlesGrid.h"
#include "shell/SearchBox.h"
#include "shell/ProgramStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using quorvel::bench::OptionValue;

namespace {



quorvel::bench::TTimedApplication& timedApp() {
    return *static_cast<quorvel::bench::TTimedApplication*>(QCoreApplication::instance());
}

// Runs the event loop until fDone or fTimeoutMs.
bool waitFor(const std::function<bool()>& fDone, int fTimeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!fDone()) {
        if (t.elapsed() > fTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The "--fill" step, then a search word that finds titles, for the measured run.
int fill(const QString& fLibrary, int fTitles) {
    return quorvel::bench::FillLibraryFile(fLibrary, fTitles, [](TLibManagerPlayer& fManager) {
        for (const QString& w : TSyntheticLibrary().SearchWords())
            if (!fManager.FullTextKeys(w).isEmpty()) {
                std::printf("word=%s\n", qUtf8Printable(w));
                break;
            }
    });
}

// The incremental scan of fFolder into fLibrary as quorvelctl import runs
// it; its wall time in ms.
int baselineScan(const QString& fLibrary, const QString& fFolder) {
    TLibrarySession session;
    QString error;
    if (!session.Open(fLibrary, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    TLibManagerPlayer* man = session.Manager();
    man->Tagger()->OverrideScanFolders = {fFolder};
    man->Tagger()->OverrideFormats = {"flac", "mp3", "m4a", "wav", "aif", "aiff"};
    QElapsedTimer t;
    t.start();
    man->ScanFiles2(false);
    std::printf("baseline=%lld inserted=%d\n", t.elapsed(), man->LastSummary().Inserted);
    return 0;
}

// The measured run, in a process of its own (its start is the start-up).
int measure(const QString& fLibrary, const QString& fWord, int fTitles, const QString& fScanFolder,
            qint64 fStartNs) {
    QElapsedTimer clock;
    clock.start();
    auto sinceStart = [&] { return (clock.nsecsElapsed() + fStartNs) / 1e6; };
    quorvel::PrepareFirstStart();
    TLibCoreManager::SaveLastFDBToXMLSettingFile(QString::fromLatin1(quorvel::kAppName), fLibrary);
    quorvel::bench::TStallMeter stalls;
    stalls.Start();
    timedApp().ResetLongest();
    quorvel::context::TAppContext context(quorvel::context::TAppContext::TKind::Player);
    TMainQuorvelPlayForm window(context);
    window.resize(1600, 900);
    window.show();
    quorvel::grid::TTitlesGrid& grid = *window.Grid();
    if (!waitFor([&] { return grid.RowCount() > 0; }, 120000)) {
        std::fprintf(stderr, "the grid stayed empty\n");
        return 1;
    }
    grid.repaint();
    const double firstRows = sinceStart();
    // Then every title of the library.
    if (!waitFor([&] { return grid.RowCount() >= fTitles; }, 120000))
        std::fprintf(stderr, "only %d of %d titles listed\n", grid.RowCount(), fTitles);
    grid.repaint();
    const double allRows = sinceStart();
    std::printf("start-up: first rows shown %.0f ms, %d titles listed %.0f ms after the process started\n", firstRows,
                grid.RowCount(), allRows);
    std::printf("  longest window stall during start-up: %.0f ms; longest event %s\n", stalls.StopMs(),
                qUtf8Printable(timedApp().Longest()));
    std::printf("  peak memory: %ld MB\n", quorvel::bench::MaxRssKb() / 1024);

    // Search as you type.
    const int before = grid.RowCount();
    TSearchBox* box = window.SearchBox();
    box->setFocus();
    stalls.Start();
    timedApp().ResetLongest();
    bool loaded = false;
    QObject::connect(&window, &TMainQuorvelPlayForm::LibraryDataLoaded, &window, [&] { loaded = true; });
    QTest::keyClicks(box, fWord.chopped(1), Qt::NoModifier, 60);
    QTest::qWait(60);
    QElapsedTimer sinceKey;
    sinceKey.start();
    QTest::keyClick(box, fWord.back().toLatin1());
    if (!waitFor([&] { return grid.RowCount() != before && grid.RowCount() > 0; }, 60000)) {
        std::fprintf(stderr, "the filter did not change the grid\n");
        return 1;
    }
    grid.repaint();
    const double afterKey = sinceKey.nsecsElapsed() / 1e6;
    std::printf("search as you type \"%s\": %d titles shown %.0f ms after the last key (%.0f ms after the "
                "box's 200 ms pause; aim under 100 ms)\n",
                qUtf8Printable(fWord), grid.RowCount(), afterKey, afterKey - 200);
    // Then every title found, with the panels narrowed to them.
    if (!waitFor([&] { return loaded; }, 60000))
        std::fprintf(stderr, "the filter's whole answer did not come\n");
    grid.repaint();
    const double allFound = sinceKey.nsecsElapsed() / 1e6;
    std::printf("  all %d titles and the panels %.0f ms after the last key (%.0f ms after the pause)\n",
                grid.RowCount(), allFound, allFound - 200);
    const double typingStall = stalls.StopMs();
    if (qEnvironmentVariableIsSet("QUORVEL_TRACE_EVENTS"))
        std::fprintf(stderr, "events in the longest gap while typing:\n%s",
                     qUtf8Printable(timedApp().EventsBetween(stalls.GapFromNs(), stalls.GapToNs())));
    std::printf("  longest window stall while typing and filtering: %.0f ms; longest event %s\n", typingStall,
                qUtf8Printable(timedApp().Longest()));
    std::printf("  peak memory at the end: %ld MB (aim under 250 MB)\n", quorvel::bench::MaxRssKb() / 1024);
    if (!fScanFolder.isEmpty()) {
        // "Add folders to the library" without its questions; the progress
        // window shows meanwhile.
        stalls.Start();
        timedApp().ResetLongest();
        QElapsedTimer scan;
        scan.start();
        window.AddFolders({fScanFolder}, false);
        const double ms = scan.nsecsElapsed() / 1e6;
        std::printf("window scan=%.0f stall=%.0f longest event %s\n", ms, stalls.StopMs(),
                    qUtf8Printable(timedApp().Longest()));
    }
    window.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    quorvel::bench::PrepareWindowProcess();
    qputenv("QUORVEL_AUDIO_OUTPUT", "null");
    quorvel::bench::TTimedApplication app(argc, argv);
    quorvel::ui::SetProgramStyle(); // as the program paints
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("bench_main_window [--library FILE] [--titles 100000]\n");
        return 0;
    }
    const int titles = OptionValue(args, "--titles", QStringLiteral("100000")).toInt();
    if (args.contains(QStringLiteral("--fill")))
        return fill(OptionValue(args, "--library"), titles);
    if (args.contains(QStringLiteral("--measure")))
        return measure(OptionValue(args, "--library"), OptionValue(args, "--word"), titles,
                       OptionValue(args, "--scan-folder"), started.nsecsElapsed());
    if (args.contains(QStringLiteral("--baseline")))
        return baselineScan(OptionValue(args, "--library"), OptionValue(args, "--scan-folder"));

    QTemporaryDir home;
    quorvel::bench::UsePrivateHome(home.path());
    qputenv("XDG_MUSIC_DIR", (home.path() + QStringLiteral("/Music")).toUtf8());
    const QString library = OptionValue(args, "--library", home.path() + QStringLiteral("/MAINWINDOW.FDB"));
    if (!QFile::exists(library) && !quorvel::CreateLibraryFromTemplate(library))
        return 1;
    QProcess filler;
    filler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filler.start(app.applicationFilePath(), {"--fill", "--library", library, "--titles", QString::number(titles)});
    filler.waitForFinished(-1);
    QString word;
    for (const QString& line : QString::fromUtf8(filler.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("word=")))
            word = line.mid(5);
        else if (!line.isEmpty())
            std::printf("%s\n", qUtf8Printable(line));
    }
    if (filler.exitCode() != 0 || word.isEmpty())
        return 1;
    std::printf("library: %s\n", qUtf8Printable(library));
    std::fflush(stdout);
    const int scanFiles = OptionValue(args, "--scan", QStringLiteral("0")).toInt();
    QString scanFolder;
    QString windowLibrary = library;
    double baselineMs = 0;
    if (scanFiles > 0) {
        scanFolder = OptionValue(args, "--dir", home.path() + QStringLiteral("/added"));
        quorvel::bench::TGeneratedLibrary generated;
        if (!quorvel::bench::GenerateAudioLibrary(scanFolder, scanFiles, generated))
            return 1;
        // Each scan on its own copy of the library (and of its full-text file).
        auto copyOf = [&](const QString& fSuffix) {
            const QString copy = home.path() + QStringLiteral("/SCAN") + fSuffix + QStringLiteral(".FDB");
            QFile::remove(copy);
            QFile::copy(library, copy);
            const QString lite = QFileInfo(library).path() + QLatin1Char('/') + QFileInfo(library).completeBaseName() +
                                 QStringLiteral(".db3");
            const QString liteCopy = home.path() + QStringLiteral("/SCAN") + fSuffix + QStringLiteral(".db3");
            QFile::remove(liteCopy);
            QFile::copy(lite, liteCopy);
            return copy;
        };
        QProcess base;
        base.start(app.applicationFilePath(), {"--baseline", "--library", copyOf(QStringLiteral("A")),
                                               "--scan-folder", scanFolder});
        base.waitForFinished(-1);
        const QString out = QString::fromUtf8(base.readAllStandardOutput());
        std::printf("incremental scan of %d new files as quorvelctl import runs it: %s", generated.Files,
                    qUtf8Printable(out));
        baselineMs = out.section(QStringLiteral("baseline="), 1).section(QLatin1Char(' '), 0, 0).toDouble();
        windowLibrary = copyOf(QStringLiteral("B"));
        std::fflush(stdout);
    }
    // The measured start-up is a process of its own.
    QProcess measured;
    measured.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    measured.start(app.applicationFilePath(), {"--measure", "--library", windowLibrary, "--word", word, "--titles",
                                               QString::number(titles), "--scan-folder", scanFolder});
    measured.waitForFinished(-1);
    for (const QString& line : QString::fromUtf8(measured.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("window scan="))) {
            const double ms = line.section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0).toDouble();
            const double stall = line.section(QLatin1Char('='), 2).section(QLatin1Char(' '), 0, 0).toDouble();
            const QString event = line.section(QStringLiteral("longest event "), 1);
            std::printf("\"Add folders\" with the window shown: %.0f ms (x%.2f of the quorvelctl scan, aim under "
                        "x1.2), longest window stall %.0f ms (aim under 100 ms); longest event %s\n",
                        ms, baselineMs > 0 ? ms / baselineMs : 0.0, stall, qUtf8Printable(event));
        } else if (!line.isEmpty()) {
            std::printf("%s\n", qUtf8Printable(line));
        }
    }
    return measured.exitCode();
}
