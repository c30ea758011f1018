// bench_window: what the window thread lives through while the library worker
// reloads the library data, selects a composer and runs a free-text filter on
// a library of synthetic titles (100,000 by default): the longest gap between
// ticks of a 10 ms timer on the window thread (a stall, the grid's painting of
// the answer included), the time to the first rows and to the filled titles
// model, against the same queries run on the calling thread as quorvelctl
// runs them; and the peak memory of the window side.
//
// bench_window [--library FILE] [--titles N] [--repeat N] [--no-view]
// (--no-view: the titles grid not shown, to tell the painting's share of a
// stall from the rest)
#include "AppContext.h"
#include "AppFolders.h"
#include "BenchTools.h"
#include "DBDataset.h"
#include "DBFirebirdIBDAC.h"
#include "LibManagerPlayer.h"
#include "LibrarySession.h"
#include "LibraryWorker.h"
#include "OpenLibrary.h"
#include "SyntheticLibrary.h"
#include "TemplateLibrary.h"
#include "TimedApplication.h"
#include "grid/TitlesGrid.h"
#include "shell/ProgramStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace quorvel::context;

using quorvel::bench::OptionValue;

namespace {


double median(QList<double> fValues) {
    std::sort(fValues.begin(), fValues.end());
    return fValues.isEmpty() ? 0 : fValues.at(fValues.size() / 2);
}

const QList<TEnumTags> kPanels = {etComposer, etComposition, etAlbum,      etArtist,
                                  etAlbumArtists, etGenre,   etInstruments};

struct TScenario {
    const char* Name;
    TSelectionRequest Request;
};

// The scenarios: reload, one composer (the first with titles), one word
// (the first of the synthetic titles' search words that finds titles).
QList<TScenario> scenarios(TLibrarySession& fSession) {
    auto ds = fSession.DB()->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT FIRST 1 NDX, COMPOSER FROM COMPOSERS WHERE NDX > 0 ORDER BY NDX"));
    ds->Open();
    TSelectionRequest reload = TSelectionRequest::ReloadAll();
    reload.Panels = kPanels;
    TSelectionRequest composer;
    composer.Panels = kPanels;
    composer.Choices = {TPanelChoice{etComposer, ds->Fields(0).AsString(), ds->Fields(1).AsString()}};
    TSelectionRequest text;
    text.Panels = kPanels;
    // The first search word that finds titles.
    for (const QString& w : TSyntheticLibrary().SearchWords())
        if (!fSession.Manager()->FullTextKeys(w).isEmpty()) {
            text.Text = w;
            break;
        }
    return {{"reload library data", reload}, {"one composer", composer}, {"free text", text}};
}

// The same request on the calling thread, as quorvelctl runs it.
double runInline(TLibManagerPlayer& fMan, const TSelectionRequest& fRequest, int* fRows) {
    QElapsedTimer t;
    t.start();
    ApplySelection(fMan, fRequest);
    const double ms = t.nsecsElapsed() / 1e6;
    *fRows = fMan.TitlesDataset() ? fMan.TitlesDataset()->RecordCount() : 0;
    return ms;
}


} // namespace

int main(int argc, char** argv) {
    quorvel::bench::PrepareWindowProcess();
    quorvel::bench::TTimedApplication app(argc, argv);
    quorvel::ui::SetProgramStyle(); // as the program paints
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("bench_window [--library FILE] [--titles 100000] [--repeat 5] [--no-view]\n");
        return 0;
    }
    const int titles = OptionValue(args, "--titles", QStringLiteral("100000")).toInt();
    const int repeat = std::max(1, OptionValue(args, "--repeat", QStringLiteral("5")).toInt());
    if (args.contains(QStringLiteral("--fill")))
        return quorvel::bench::FillLibraryFile(OptionValue(args, "--library"), titles);

    QTemporaryDir home;
    quorvel::bench::UsePrivateHome(home.path());
    // --library FILE keeps the filled library for later runs (bench_scan's
    // --filter-library makes the same library).
    const QString library = OptionValue(args, "--library", home.path() + QStringLiteral("/WINDOW.FDB"));
    // Filled (or its full-text index made) in a process of its own, so that
    // the figures below are this process's alone.
    if (!quorvel::bench::PrepareFilledLibrary(app.applicationFilePath(), library, titles))
        return 1;

    // The window side: the program's library worker and its titles grid
    // (model and view) taking the answers.
    TAppContext context(TAppContext::TKind::Player);
    TLibraryWorker& worker = context.Worker();
    if (!quorvel::bench::OpenLibrary(worker, library))
        return 1;
    quorvel::grid::TTitlesGrid grid(context);
    grid.resize(1200, 700);
    const bool withView = !args.contains(QStringLiteral("--no-view"));
    if (withView)
        grid.show();
    QElapsedTimer clock;
    clock.start();
    quorvel::bench::TStallMeter stalls;
    qint64 firstRows = -1, filled = -1, started = 0;
    quint64 waiting = 0;
    int rows = 0;
    // Connected after the grid's own: the grid has taken the rows when these run.
    QObject::connect(&worker, &TLibraryWorker::TitlesHead, &grid, [&](quint64 fId, const auto&) {
        if (fId == waiting)
            firstRows = clock.nsecsElapsed() - started;
    });
    // The grid paints the answer as the program does, after taking it (a
    // repaint forced here would paint the screen twice).
    QEventLoop* settle = nullptr;
    QObject::connect(&worker, &TLibraryWorker::SelectionReady, &grid,
                     [&](quint64 fId, const TSelectionResult&) {
                         if (fId != waiting)
                             return;
                         filled = clock.nsecsElapsed() - started;
                         rows = grid.RowCount();
                         if (settle)
                             QTimer::singleShot(40, settle, &QEventLoop::quit);
                     });
    std::printf("bench_window: %d titles, medians of %d\n", titles, repeat);
    // The floor: the same ticks while nothing runs (the machine's own
    // scheduling delays), over as many ticks as the scenarios take.
    double idleStall = 0;
    {
        stalls.Start();
        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        idle.exec();
        idleStall = stalls.StopMs();
    }
    TLibrarySession inlineSession;
    QString error;
    QList<TScenario> all;
    {
        TLibrarySession probe;
        if (!probe.Open(library, &error))
            return 1;
        all = scenarios(probe);
    }
    struct TFigures {
        QList<double> First, Filled, Stall, Inline;
        int Rows = 0;
        double WorstStall = -1;
        QString WorstEvent; // the longest event of the worst run
    };
    QList<TFigures> figures(all.size());
    for (int round = 0; round < repeat; ++round)
        for (int s = 0; s < all.size(); ++s) {
            firstRows = filled = -1;
            started = clock.nsecsElapsed();
            stalls.Start();
            app.ResetLongest();
            // One event loop runs until 40 ms after the answer, as the
            // program's own does: the grid's paint that follows, and the
            // ticks after it, count their gaps too.
            QEventLoop loop;
            settle = &loop;
            waiting = worker.Requery(all[s].Request);
            loop.exec();
            settle = nullptr;
            const double stall = stalls.StopMs();
            figures[s].First << (firstRows < 0 ? filled : firstRows) / 1e6;
            figures[s].Filled << filled / 1e6;
            figures[s].Stall << stall;
            figures[s].Rows = rows;
            if (stall > figures[s].WorstStall) {
                figures[s].WorstStall = stall;
                figures[s].WorstEvent = app.Longest();
                if (qEnvironmentVariableIsSet("QUORVEL_TRACE_EVENTS"))
                    std::fprintf(stderr, "%s: events in the longest gap (%.1f ms):\n%s", all[s].Name, stall,
                                 qUtf8Printable(app.EventsBetween(stalls.GapFromNs(), stalls.GapToNs())));
            }
        }
    const long windowPeakMb = quorvel::bench::MaxRssKb() / 1024;
    if (!inlineSession.Open(library, &error))
        return 1;
    for (int round = 0; round < repeat; ++round)
        for (int s = 0; s < all.size(); ++s) {
            int n = 0;
            figures[s].Inline << runInline(*inlineSession.Manager(), all[s].Request, &n);
        }
    std::printf("  %-22s %9s %9s %11s %12s %7s %9s\n", "", "titles", "first ms", "filled ms", "quorvelctl ms",
                "ratio", "stall ms");
    bool ok = true;
    for (int s = 0; s < all.size(); ++s) {
        const TFigures& f = figures[s];
        const double ratio = median(f.Filled) / std::max(0.001, median(f.Inline));
        const double stall = *std::max_element(f.Stall.begin(), f.Stall.end());
        ok = ok && stall < 16.0;
        std::printf("  %-22s %9d %9.1f %11.1f %12.1f %6.2fx %9.1f\n", all[s].Name, f.Rows, median(f.First),
                    median(f.Filled), median(f.Inline), ratio, stall);
    }
    for (int s = 0; s < all.size(); ++s)
        std::printf("  %-22s stall median of %lld runs %.1f ms; the worst run's longest event: %s\n", all[s].Name,
                    static_cast<long long>(figures[s].Stall.size()), median(figures[s].Stall),
                    qUtf8Printable(figures[s].WorstEvent));
    std::printf("  longest stall of the window thread (worst run): %s 16 ms; with nothing running, the longest gap "
                "between the same ticks over 3 s: %.1f ms\n",
                ok ? "under" : "NOT under", idleStall);
    std::printf("  peak memory of the window side (worker and titles grid; every title listed): %ld MB\n",
                windowPeakMb);
    return 0;
}
