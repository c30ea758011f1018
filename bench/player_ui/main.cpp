// bench_player_ui [--seconds N] [--shots DIR]
// 1. Plays a track through the null output in real time for N seconds
//    (default 60) with the player panel and its tool bar shown, and prints
//    the CPU time of the whole program per wall-clock second.
// 2. Puts 10,000 tracks in the queue, scrolls the queue from top to bottom
//    and lets the 600 ms poll run, printing the longest gap between ticks of
//    a 10 ms timer during each step (an event-loop stall).
// With --shots, saves pictures of the panel playing in English and French.
#include "BenchTools.h"
#include "AppContext.h"
#include "Language.h"
#include "PlayerController.h"
#include "player/PlayerPanel.h"
#include "player/PlayerToolBar.h"
#include "player/QueueView.h"
#include "shell/ProgramStyle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

// User plus system time of all threads of this process, so audio and window work are both counted,
// but not a running ffmpeg child. 2 s + 1 s and 300,000 + 400,000 µs give 3.7. Callers use the
// difference between two readings.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Writes a stereo 44.1 kHz sine tone with tags, replacing an existing file. Returns false if
// ffmpeg cannot be started, takes longer than two minutes or exits with an error.
bool makeTrack(const QString& fFile, double fSeconds, const QString& fTitle, int fNumber) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel",
             "error",        "-y",
             "-f",           "lavfi",
             "-i",           QStringLiteral("sine=frequency=440:duration=%1").arg(fSeconds),
             "-ac",          "2",
             "-ar",          "44100",
             "-metadata",    "title=" + fTitle,
             "-metadata",    QStringLiteral("track=%1").arg(fNumber),
             "-metadata",    "composer=Erik Satie",
             "-metadata",    "artist=Pascal Rogé",
             "-metadata",    "album=Satie: Piano Works",
             fFile});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}


// Waits while events are still handled, so timers fire and windows repaint. A plain sleep would
// hold up the very work being measured.
void runFor(int fMs) {
    QEventLoop loop;
    QTimer::singleShot(fMs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QUORVEL_AUDIO_OUTPUT", "null");
    // Qt picks its platform while QApplication is constructed, so this has to come first. A
    // platform chosen by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quorvel::ui::SetProgramStyle(); // as the program paints
    int seconds = 60;
    QString shots;
    const QStringList args = app.arguments();
    // Stops one short of the end so that args[i + 1] exists; an option given as the last word
    // without a value is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--shots"))
            shots = args[i + 1];
    }

    QTemporaryDir dir;
    // A small album with its folder picture; the first track plays.
    QStringList album;
    const char* titles[] = {"Gymnopédie No. 1", "Gymnopédie No. 2", "Gnossienne No. 1"};
    for (int i = 0; i < 3; ++i) {
        album << dir.filePath(QStringLiteral("%1.flac").arg(i + 1));
        // The first track is 5 s longer than the measurement (65 s for the default 60), so it does
        // not run out while the CPU time is taken.
        if (!makeTrack(album.last(), i == 0 ? seconds + 5 : 5, QString::fromUtf8(titles[i]), i + 1)) {
            std::fprintf(stderr, "ffmpeg could not make the test tracks\n");
            return 1;
        }
    }
    const QString track = album.first();
    QImage cover(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            cover.setPixel(x, y, qRgb(40 + x / 3, 60 + y / 4, 120));
    cover.save(dir.filePath(QStringLiteral("folder.jpg")));
    // Messages go to stderr and are answered with false, so this handler opens no dialog that
    // would wait for a click. The context is declared before the window and therefore outlives the
    // panel and the tool bar that use it.
    quorvel::context::TAppContext context(quorvel::context::TAppContext::TKind::Player,
                                          [](quorvel::TMessageKind, const QString& fText) {
                                              std::fprintf(stderr, "message: %s\n", qPrintable(fText));
                                              return false;
                                          });
    TPlayerController& ctl = context.Player();
    QMainWindow window;
    auto* panel = new TPlayerPanel(context, &window);
    auto* bar = new TPlayerToolBar(ctl, *panel, &window);
    window.addToolBar(bar);
    window.setCentralWidget(panel);
    window.resize(520, 800);
    window.show();
    panel->AddDroppedPaths(album);
    panel->LoadListAndPlay(true);

    // 1. CPU while playing.
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double w = double(wall.elapsed()) / 1000.0;
    std::printf("playing with the panel shown: %.2f s CPU over %.1f s wall = %.2f%% of one core\n", cpu, w,
                100.0 * cpu / w);

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window.grab().save(shots + QStringLiteral("/panel-en.png"));
        quorvel::ui::SwitchLanguage(2);
        // Runs a little longer than one 600 ms poll before the second picture, giving the window
        // time to repaint in the new language.
        runFor(700);
        window.grab().save(shots + QStringLiteral("/panel-fr.png"));
        quorvel::ui::SwitchLanguage(1);
    }

    // 2. A queue of 10,000 tracks.
    quorvel::bench::TStallMeter meter;
    // All rows point at the same real file; just the tags differ, in runs of different length. Row
    // i = 100 becomes Movement 101, Composer 2, Work 12, Album 8, track 5.
    TTrackArray tracks = NewTrackArray(10000);
    for (int i = 0; i < 10000; ++i) {
        TTrack& t = *tracks[size_t(i)];
        t.FilePath = track;
        t.Title = QStringLiteral("Movement %1").arg(i + 1);
        t.Composer = QStringLiteral("Composer %1").arg(i / 40);
        t.Composition = QStringLiteral("Work %1").arg(i / 8);
        t.Album = QStringLiteral("Album %1").arg(i / 12);
        t.TrackNumber = i % 12 + 1;
        // Five minutes as a fraction of a day, about 0.00347. The .0 matters: integer division
        // would give 0.
        t.Duration = 300 / 86400.0;
    }
    meter.Start();
    double addCpuMs = 0;
    // Delayed so that the add happens inside the event loop, with the meter already ticking; the
    // time it blocks the loop then shows up as a gap. The lambda refers to local variables, which
    // stay alive because runFor(500) below lasts past the 50 ms.
    QTimer::singleShot(50, [&] {
        const double c0 = cpuSeconds();
        ctl.AddTracksEnd(tracks);
        addCpuMs = (cpuSeconds() - c0) * 1000.0;
    });
    runFor(500);
    std::printf("adding 10,000 tracks: queue %d rows, longest stall %.1f ms (the add itself: %.1f ms CPU)\n",
                ctl.Player().Table().Count(), meter.StopMs(), addCpuMs);

    meter.Start();
    QScrollBar* scroll = panel->View()->verticalScrollBar();
    // 101 positions, from 0 to exactly the maximum. The 20 ms after each one let the view paint
    // and the meter tick, about 2 s in all; without them the whole scroll would count as one gap.
    for (int step = 0; step <= 100; ++step) {
        scroll->setValue(scroll->maximum() * step / 100);
        runFor(20);
    }
    std::printf("scrolling the queue top to bottom: longest stall %.1f ms\n", meter.StopMs());

    meter.Start();
    // Long enough for about five polls with the full queue.
    runFor(3000);
    std::printf("3 s of the 600 ms poll on 10,000 rows: longest stall %.1f ms\n", meter.StopMs());
    ctl.Stop();
    return 0;
}
