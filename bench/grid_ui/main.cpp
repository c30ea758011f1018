// bench_grid_ui: the titles grid over a library of synthetic titles (100,000
// by default), the real widget driven offscreen. Prints the time to the
// first screen and to every title after "Reload library data", the longest
// gap between ticks of a 10 ms timer on the window thread while the rows
// arrive, while scrolling from top to bottom by pages and while sorting by a
// header click (and the sort's time), and the process's peak memory.
//
// bench_grid_ui [--library FILE] [--titles N] [--screenshots DIR]
#include "AppContext.h"
#include "BenchTools.h"
#include "Language.h"
#include "LibrarySession.h"
#include "LibraryWorker.h"
#include "OpenLibrary.h"
#include "TemplateLibrary.h"
#include "TimedApplication.h"
#include "gallery/CoverGallery.h"
#include "grid/GridRows.h"
#include "grid/TitlesColumns.h"
#include "grid/TitlesGrid.h"
#include "grid/TitlesModel.h"
#include "shell/ProgramStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace quorvel::context;
using quorvel::grid::TTitlesGrid;

using quorvel::bench::OptionValue;

namespace {




void settle(int fMs) {
    QEventLoop loop;
    QTimer::singleShot(fMs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    quorvel::bench::PrepareWindowProcess();
    quorvel::bench::TTimedApplication app(argc, argv);
    quorvel::ui::SetProgramStyle(); // as the program paints
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("bench_grid_ui [--library FILE] [--titles 100000] [--screenshots DIR]\n");
        return 0;
    }
    const int titles = OptionValue(args, "--titles", QStringLiteral("100000")).toInt();
    // --screenshots DIR: pictures of the grid and the gallery, in English and French.
    const QString shots = OptionValue(args, "--screenshots");
    if (args.contains(QStringLiteral("--fill")))
        return quorvel::bench::FillLibraryFile(OptionValue(args, "--library"), titles);

    QTemporaryDir home;
    quorvel::bench::UsePrivateHome(home.path());
    const QString library = OptionValue(args, "--library", home.path() + QStringLiteral("/GRID.FDB"));
    // Filled in a process of its own: the figures below are this process's.
    if (!quorvel::bench::PrepareFilledLibrary(app.applicationFilePath(), library, titles))
        return 1;

    TAppContext context(TAppContext::TKind::Player);
    TLibraryWorker& worker = context.Worker();
    if (!quorvel::bench::OpenLibrary(worker, library))
        return 1;
    TTitlesGrid grid(context);
    grid.resize(1400, 800);
    grid.show();
    QTableView& view = grid.View();
    quorvel::bench::TStallMeter meter;
    std::printf("bench_grid_ui: %d titles\n", titles);

    // Reload: the first screen and every title.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        qint64 firstScreen = -1, all = -1;
        QMetaObject::Connection c = QObject::connect(&grid, &TTitlesGrid::CountChanged, [&](int fRows) {
            if (firstScreen < 0 && fRows > 0) {
                view.viewport()->repaint();
                firstScreen = t.elapsed();
            }
        });
        const quint64 id = worker.Requery(TSelectionRequest::ReloadAll());
        QMetaObject::Connection r = QObject::connect(&worker, &TLibraryWorker::SelectionReady, &grid,
                                                     [&](quint64 fId) {
                                                         if (fId == id) {
                                                             view.viewport()->repaint();
                                                             all = t.elapsed();
                                                         }
                                                     });
        t.start();
        meter.Start();
        app.ResetLongest();
        while (all < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle(20);
        const double stall = meter.StopMs();
        QObject::disconnect(c);
        QObject::disconnect(r);
        std::printf("  reload %d: first screen %lld ms, %d titles shown %lld ms, longest stall %.1f ms; longest "
                    "event %s\n",
                    round + 1, firstScreen, grid.RowCount(), all, stall, qUtf8Printable(app.Longest()));
    }

    if (!shots.isEmpty()) {
        view.scrollToTop();
        settle(100);
        grid.grab().save(shots + QStringLiteral("/grid_en.png"));
        quorvel::ui::SwitchLanguage(2);
        settle(100);
        grid.grab().save(shots + QStringLiteral("/grid_fr.png"));
        quorvel::ui::SwitchLanguage(1);
    }

    // Where a new list's time goes on the window thread.
    {
        const quorvel::db::TResultSnapshot rows = grid.Titles();
        QElapsedTimer t;
        t.start();
        grid.SetTitles({}, 0);
        const qint64 clear = t.nsecsElapsed();
        t.restart();
        grid.SetTitles(rows, 0);
        const qint64 set = t.nsecsElapsed();
        t.restart();
        view.viewport()->repaint();
        const qint64 paint = t.nsecsElapsed();
        t.restart();
        const qint64 seconds = quorvel::grid::PlayingSeconds(rows);
        const qint64 sum = t.nsecsElapsed();
        std::printf("  window thread: clear %.1f ms, set 100%% %.1f ms, paint %.1f ms, playing time %.1f ms (%lld s)\n",
                    clear / 1e6, set / 1e6, paint / 1e6, sum / 1e6, seconds);
    }

    // Scrolling from top to bottom, a page at a time, one page per turn of the event loop.
    {
        view.setFocus();
        view.scrollToTop();
        view.setCurrentIndex(grid.Model().index(0, 0));
        QElapsedTimer t;
        t.start();
        meter.Start();
        int pages = 0;
        QScrollBar* bar = view.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            view.viewport()->repaint();
            QCoreApplication::processEvents();
            ++pages;
        }
        const double stall = meter.StopMs();
        std::printf("  scrolled %d pages top to bottom in %.1f s: longest stall %.1f ms (%.2f ms a page)\n", pages,
                    t.elapsed() / 1000.0, stall, double(t.elapsed()) / std::max(1, pages));
    }

    std::printf("  peak memory of the process (every title listed): %ld MB\n", quorvel::bench::MaxRssKb() / 1024);

    // The cover gallery over the listed titles: cards made, first screen of
    // covers drawn, the longest stall while they are made and while scrolling.
    {
        quorvel::gallery::TCoverGallery gallery(context);
        gallery.resize(1400, 700);
        gallery.show();
        QElapsedTimer t;
        qint64 cardsMs = -1;
        QObject::connect(&gallery, &quorvel::gallery::TCoverGallery::CardsChanged, &gallery, [&] {
            gallery.View().viewport()->repaint();
            cardsMs = t.elapsed();
        });
        t.start();
        meter.Start();
        gallery.SetTitles(grid.Titles());
        while (cardsMs < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QSignalSpy covers(&gallery, &quorvel::gallery::TCoverGallery::CoversLoaded);
        (void)covers.wait(10000);
        gallery.View().viewport()->repaint();
        const qint64 coversMs = t.elapsed();
        const double stall = meter.StopMs();
        std::printf("  gallery: %d cards in %lld ms, first screen of covers %lld ms, longest stall %.1f ms\n",
                    gallery.CardCount(), cardsMs, coversMs, stall);
        QElapsedTimer s;
        s.start();
        meter.Start();
        int pages = 0;
        QScrollBar* bar = gallery.View().verticalScrollBar();
        while (bar->value() < bar->maximum() && pages < 2000) {
            bar->setValue(bar->value() + bar->pageStep());
            gallery.View().viewport()->repaint();
            QCoreApplication::processEvents();
            ++pages;
        }
        std::printf("  gallery scrolled %d pages in %.1f s: longest stall %.1f ms\n", pages, s.elapsed() / 1000.0,
                    meter.StopMs());
        if (!shots.isEmpty()) {
            gallery.SetCoverSize(96);
            bar->setValue(0);
            settle(500);
            gallery.grab().save(shots + QStringLiteral("/gallery_en.png"));
            quorvel::ui::SwitchLanguage(2);
            settle(200);
            gallery.grab().save(shots + QStringLiteral("/gallery_fr.png"));
            quorvel::ui::SwitchLanguage(1);
        }
    }
    // Sorting by header clicks.
    for (const char* field : {"TITLE", "COMPOSER", "DURATION"}) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QElapsedTimer t;
            bool done = false;
            QMetaObject::Connection c = QObject::connect(&grid, &TTitlesGrid::Sorted, [&] {
                view.viewport()->repaint();
                done = true;
            });
            t.start();
            meter.Start();
            view.horizontalHeader()->setSortIndicator(quorvel::grid::TitlesColumnOf(QLatin1String(field)), order);
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const double stall = meter.StopMs();
            QObject::disconnect(c);
            std::printf("  sort by %-8s %-4s: %lld ms, longest stall %.1f ms\n", field,
                        order == Qt::AscendingOrder ? "asc" : "desc", t.elapsed(), stall);
        }
    }
    return 0;
}
