// bench_browser_ui: the selection browser, offscreen, over a library of
// synthetic titles (100,000 by default): the time from connecting to every
// panel and the fixed panel loaded; choosing one composer, then one
// composition, until the panels to the right and the titles are refreshed
// (medians of 20); type-ahead in the album panel; the longest gap between
// ticks of a 10 ms timer on the window thread; the peak memory.
//
// bench_browser_ui [--library FILE] [--titles N] [--repeat N] [--shots DIR]
// (--shots: pictures of the browser in the three presets, in English and
// French, saved into DIR after the figures)
#include "browser/PanelKinds.h"
#include "browser/SelectionBrowser.h"
#include "browser/SelectionPanel.h"

#include "AppContext.h"
#include "AudioSink.h"
#include "BenchTools.h"
#include "Language.h"
#include "LibrarySession.h"
#include "LibraryWorker.h"
#include "OpenLibrary.h"
#include "PlayerController.h"
#include "TemplateLibrary.h"
#include "TimedApplication.h"
#include "shell/ProgramStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace quorvel::browser;
using quorvel::context::TAppContext;
using quorvel::context::TLibraryWorker;

using quorvel::bench::OptionValue;

namespace {


double median(QList<double> fValues) {
    std::sort(fValues.begin(), fValues.end());
    return fValues.isEmpty() ? 0 : fValues.at(fValues.size() / 2);
}


// Waits for the browser to show the answer of its newest requery.
bool waitShown(TSelectionBrowser& fBrowser) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&fBrowser, &TSelectionBrowser::SelectionShown, &loop, [&](quint64 fId) {
        if (fId == fBrowser.LastRequery())
            loop.quit();
    });
    limit.start(120000);
    if (fBrowser.Busy())
        loop.exec();
    return !fBrowser.Busy();
}

} // namespace

int main(int argc, char** argv) {
    quorvel::bench::PrepareWindowProcess();
    quorvel::bench::TTimedApplication app(argc, argv);
    quorvel::ui::SetProgramStyle(); // as the program paints
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("bench_browser_ui [--library FILE] [--titles 100000] [--repeat 20] [--shots DIR]\n");
        return 0;
    }
    const int titles = OptionValue(args, "--titles", QStringLiteral("100000")).toInt();
    const int repeat = std::max(1, OptionValue(args, "--repeat", QStringLiteral("20")).toInt());
    if (args.contains(QStringLiteral("--fill")))
        return quorvel::bench::FillLibraryFile(OptionValue(args, "--library"), titles);

    QTemporaryDir home;
    quorvel::bench::UsePrivateHome(home.path());
    const QString library = OptionValue(args, "--library", home.path() + QStringLiteral("/BROWSER.FDB"));
    // Filled in a process of its own: the figures below are this process's.
    if (!quorvel::bench::PrepareFilledLibrary(app.applicationFilePath(), library, titles))
        return 1;

    TAppContext context(TAppContext::TKind::Player, [](quorvel::TMessageKind, const QString& fText) {
        std::fprintf(stderr, "  message: %s\n", qUtf8Printable(fText));
        return false;
    });
    TAudioOutputOptions silent;
    silent.ForceNull = true;
    context.Player().SetOutputOptions(silent);
    // The window's share of an answer: from its arrival (this connection is
    // made before the browser's) to the panels showing it.
    QElapsedTimer arrival;
    QList<double> windowMs;
    QObject::connect(&context.Worker(), &TLibraryWorker::SelectionReady, &app, [&] { arrival.start(); });
    TSelectionBrowser browser(context);
    QObject::connect(&browser, &TSelectionBrowser::SelectionShown, &app, [&] {
        if (arrival.isValid())
            windowMs << arrival.nsecsElapsed() / 1e6;
    });
    browser.resize(1600, 420);
    browser.show();
    // Seven floating panels, the compositions fixed.
    browser.SetPanels({etAlbumArtists, etGenre, etComposer, etInstruments, etEpoque, etArtist, etGrouping},
                      etComposition);

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    lastTick = clock.nsecsElapsed();

    std::printf("bench_browser_ui: %d titles, medians of %d\n", titles, repeat);
    QElapsedTimer t;
    t.start();
    // The panels of a reload come ahead of its titles (the browser shows
    // them first: this connection is made after its own).
    double panelsShownMs = -1;
    QObject::connect(&context.Worker(), &TLibraryWorker::PanelsReady, &app, [&] {
        if (panelsShownMs < 0)
            panelsShownMs = t.nsecsElapsed() / 1e6;
    });
    if (!quorvel::bench::OpenLibrary(context.Worker(), library)) {
        std::fprintf(stderr, "not connected\n");
        return 1;
    }
    const double connectMs = t.nsecsElapsed() / 1e6;
    if (!waitShown(browser))
        return 1;
    std::printf("  connect, every panel and the fixed panel shown: %.0f ms (aim 1 s)\n", panelsShownMs);
    std::printf("  connect, every panel, the fixed panel and every title loaded: %.0f ms (connection %.0f ms, then the "
                "panels %.0f ms; composers %d, compositions %d, album artists %d)\n",
                t.nsecsElapsed() / 1e6, connectMs, t.nsecsElapsed() / 1e6 - connectMs,
                browser.Panel(etComposer)->RowCount(),
                browser.Panel(etComposition)->RowCount(), browser.Panel(etAlbumArtists)->RowCount());
    std::printf("  peak memory with the library connected and every panel shown: %ld MB (aim under 250 MB)\n",
                quorvel::bench::MaxRssKb() / 1024);
    std::printf("  longest window stall while loading: %.0f ms (the panels taking the answer: %.0f ms)\n",
                longest / 1e6, windowMs.isEmpty() ? 0.0 : windowMs.last());

    QList<double> reloadMs;
    for (int i = 0; i < 3; ++i) {
        t.restart();
        browser.ReloadAll();
        if (!waitShown(browser))
            return 1;
        reloadMs << t.nsecsElapsed() / 1e6;
    }
    std::printf("  \"Reload library data\", every panel and the titles: median %.0f ms\n", median(reloadMs));

    QList<double> composerMs, compositionMs;
    // Each choice's longest stall, counted until its answer has been painted
    // (a short pause after it is shown).
    QList<double> choiceStalls;
    double worstStall = 0;
    auto choiceDone = [&] {
        QEventLoop settle;
        QTimer::singleShot(30, &settle, &QEventLoop::quit);
        settle.exec();
        choiceStalls << longest / 1e6;
        worstStall = std::max(worstStall, longest / 1e6);
        longest = 0;
    };
    longest = 0;
    app.ResetLongest();
    TSelectionPanel* composers = browser.Panel(etComposer);
    const int composerRows = composers->RowCount();
    for (int i = 0; i < repeat && composerRows > 0; ++i) {
        QAbstractItemView* v = composers->View();
        const QModelIndex row = v->model()->index((i * 7 + 1) % composerRows, 0);
        v->setCurrentIndex(row);
        t.restart();
        composers->ChooseCurrent();
        if (!waitShown(browser))
            return 1;
        composerMs << t.nsecsElapsed() / 1e6;
        choiceDone();
        TSelectionPanel* compositions = browser.FixedPanel();
        if (compositions->RowCount() == 0)
            continue;
        compositions->View()->setCurrentIndex(compositions->View()->model()->index(0, 0));
        t.restart();
        compositions->ChooseCurrent();
        if (!waitShown(browser))
            return 1;
        compositionMs << t.nsecsElapsed() / 1e6;
        choiceDone();
    }
    std::printf("  one composer: panels to the right and titles refreshed, median %.1f ms (max %.1f)\n",
                median(composerMs), composerMs.isEmpty() ? 0 : *std::max_element(composerMs.begin(), composerMs.end()));
    std::printf("  then one composition: titles refreshed, median %.1f ms (max %.1f), titles %d\n",
                median(compositionMs),
                compositionMs.isEmpty() ? 0 : *std::max_element(compositionMs.begin(), compositionMs.end()),
                browser.Titles().RowCount());
    const long under = std::count_if(choiceStalls.begin(), choiceStalls.end(), [](double fMs) { return fMs < 16; });
    std::printf("  longest window stall while choosing: %.0f ms (longest event %s); median of the %lld choices' "
                "longest stalls %.1f ms, %ld of them under 16 ms; the panels taking an answer: median %.1f ms\n",
                worstStall, qUtf8Printable(app.Longest()), static_cast<long long>(choiceStalls.size()),
                median(choiceStalls), under, median(windowMs));

    // Type-ahead in the album panel, everything listed.
    browser.SetFixedPanel(etAlbum);
    browser.ReloadAll();
    if (!waitShown(browser))
        return 1;
    TSelectionPanel* albums = browser.FixedPanel();
    QAbstractItemView* view = albums->View();
    view->setFocus();
    const int albumRows = albums->RowCount();
    QList<double> searchMs;
    int found = 0;
    for (int i = 0; i < repeat && albumRows > 0; ++i) {
        // Entries towards the end of the list: the search walks most rows.
        const int target = albumRows - 1 - (i * 37) % std::max(1, albumRows / 4);
        const QString text = view->model()->index(target, 0).data().toString().left(6);
        view->setCurrentIndex(view->model()->index(0, 0));
        view->keyboardSearch(QString()); // a new search
        t.restart();
        view->keyboardSearch(text);
        searchMs << t.nsecsElapsed() / 1e6;
        if (view->currentIndex().data().toString().startsWith(text, Qt::CaseInsensitive))
            ++found;
    }
    std::printf("  type-ahead among %d albums: median %.2f ms (max %.2f), %d of %d found\n", albumRows,
                median(searchMs), searchMs.isEmpty() ? 0 : *std::max_element(searchMs.begin(), searchMs.end()),
                found, int(searchMs.size()));
    std::printf("  peak memory of the program at the end (after the reloads and choices): %ld MB\n",
                quorvel::bench::MaxRssKb() / 1024);

    const QString shots = OptionValue(args, "--shots");
    if (shots.isEmpty())
        return 0;
    const struct {
        TPreset Preset;
        const char* Name;
    } presets[] = {{TPreset::Classical, "classical"}, {TPreset::Jazz, "jazz"}, {TPreset::Other, "other"}};
    for (int language : {1, 2}) {
        quorvel::ui::SwitchLanguage(language);
        for (const auto& p : presets) {
            browser.ApplyPreset(p.Preset);
            if (!waitShown(browser))
                return 1;
            // A choice in the third panel, so that the pictures show one.
            TSelectionPanel* third = browser.Panel(browser.Layout().Order.value(2));
            if (third && third->RowCount() > 1) {
                third->View()->setCurrentIndex(third->View()->model()->index(1, 0));
                third->ChooseCurrent();
                waitShown(browser);
            }
            browser.SetShowCover(true);
            app.processEvents();
            const QString file = QStringLiteral("%1/browser-%2-%3.png")
                                     .arg(shots, QLatin1String(p.Name), language == 1 ? "en" : "fr");
            browser.grab().save(file);
            std::printf("  picture %s\n", qUtf8Printable(file));
        }
    }
    return 0;
}
