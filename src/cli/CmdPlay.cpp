// quorvelctl play FILE|PLAYLIST... [--output D|W|A|null]: plays through the
// engine and the playing queue, printing track changes and the running time,
// until the end of the queue or Ctrl+C.
#include "CliCommand.h"

#include "AudioSink.h"
#include "Player.h"

#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// The signal handler does no more than store this flag, since little else is allowed inside a
// handler. The play loop reads it once per pass and does the real stopping.
std::atomic<bool> gInterrupted{false};
void onSignal(int) {
    gInterrupted.store(true);
}

// The composer is preferred to the artist, and a track without a title shows its file name.
// Composer Bach, composition Suite and title Aria give "Bach - Suite: Aria" after the status. All
// three texts go into one arg() call, so a "%1" inside a title is not taken for a placeholder.
QString trackLine(const TPlayer& fPlayer) {
    const TTrackRecNo& t = fPlayer.PlayingTrackInfo();
    QString who = !t.Composer.isEmpty() ? t.Composer : t.Artist;
    QString what = t.Title.isEmpty() ? QFileInfo(t.FilePath).fileName() : t.Title;
    if (!t.Composition.isEmpty())
        what = t.Composition + QStringLiteral(": ") + what;
    return QStringLiteral("[%1] %2%3")
        .arg(fPlayer.Status(), who.isEmpty() ? QString() : who + QStringLiteral(" - "), what);
}

int play(const QStringList& fArgs) {
    QString output = QStringLiteral("D");
    QStringList inputs;
    for (int i = 0; i < fArgs.size(); ++i) {
        const QString& a = fArgs[i];
        // An --output that ends the line has no value to take, so it falls through to the unknown
        // option error.
        if (a == QLatin1String("--output") && i + 1 < fArgs.size())
            output = fArgs[++i];
        else if (a.startsWith(QLatin1String("--output=")))
            output = a.mid(9);
        else if (cli::IsOption(a))
            return cli::BadUsage("play", QStringLiteral("unknown option %1").arg(a));
        else
            inputs << a;
    }
    if (inputs.isEmpty())
        return cli::BadUsage("play");
    TAudioOutputOptions options = TAudioOutputOptions::FromEnvironment();
    // "null" is no output letter: it becomes an option flag, and the letter goes back to D for
    // SetOutput.
    if (output.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        options.ForceNull = true;
        output = QStringLiteral("D");
    }
    TPlayer player;
    player.SetOutput(output.toUpper());
    player.SetOutputOptions(options);
    QStringList audio;
    // Playlists are loaded inside this loop and the other paths together after it, so with "a.flac
    // b.m3u" the playlist is loaded first.
    for (const QString& in : inputs) {
        const QString ext = QFileInfo(in).suffix().toLower();
        if (ext == QLatin1String("xml") || ext == QLatin1String("m3u") || ext == QLatin1String("m3u8"))
            player.LoadPlayList(in, false);
        else
            audio << in;
    }
    if (!audio.isEmpty())
        player.LoadDraggedPathsIntoPlayingQueue(audio);
    if (player.Table().IsEmpty()) {
        cli::Err(QStringLiteral("Nothing to play."));
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const bool tty = isatty(fileno(stdout));
    TPlayerState state = player.PlayFirstTrack();
    // A track that cannot play is reported and skipped.
    while (state == bspError && player.Table().Next())
        state = player.PlayCurrentTrack();
    // No track has index -1, so the first pass announces the first track too.
    int shown = -1;
    int ticks = 0;
    while (!gInterrupted.load() && player.IsPlayingState()) {
        if (player.CurrentPlayingIndex() != shown) {
            shown = player.CurrentPlayingIndex();
            if (tty)
                std::fputs("\r\033[K", stdout);
            cli::Out(trackLine(player) + QStringLiteral("  (") + player.Engine()->OutputName() +
                     QLatin1Char(')'));
        }
        QThread::msleep(100);
        if (++ticks % 6 != 0)
            continue; // the engine is polled every 600 ms, as the player panel does
        if (player.HasStopped()) {
            // The result only drives the skipping of tracks that fail; whether playing goes on is
            // asked of the player by the loop condition.
            state = player.PlayNextTrackInList();
            while (state == bspError && player.Table().Next())
                state = player.PlayCurrentTrack();
            continue;
        }
        const QString time =
            player.DisplayRunningTime() + QStringLiteral(" / ") + player.DisplayDurationTime();
        // On a terminal the time overwrites its own line. Elsewhere a plain line is written at
        // ticks 60, 120 and so on, about every 6 seconds, which keeps a redirected output short.
        if (tty) {
            std::fputs(("\r  " + time).toUtf8().constData(), stdout);
            std::fflush(stdout);
        } else if (ticks % 60 == 0) {
            cli::Out(QStringLiteral("  ") + time);
        }
    }
    if (tty)
        std::fputs("\r\033[K", stdout);
    player.Stop();
    cli::Out(gInterrupted.load() ? QStringLiteral("Stopped.") : QStringLiteral("End of the queue."));
    return 0;
}
} // namespace

static TCliCommand
    gPlay("play", "play FILE|PLAYLIST... [--output D|W|A|null]  play files, folders or playlists", play);
