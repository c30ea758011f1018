// bench_playback [--seconds N]: plays a 10-minute FLAC through the null output
// in real time for N seconds (default 60; 600 for the whole file) and prints
// the CPU time it took per wall-clock second; then plays two tracks back to
// back through the playing queue (polled every 600 ms, as the player panel
// does) and prints the silence added between them.
#include "AudioDecoder.h"
#include "AudioSink.h"
#include "Player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace {
// The null output in real time, whatever the environment says.
TAudioOutputOptions benchOutput() {
    TAudioOutputOptions o = TAudioOutputOptions::FromEnvironment();
    o.ForceNull = true;
    o.Fast = false;
    return o;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool makeFlac(const QString& fFile, double fSeconds, int fRate) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("anoisesrc=d=%1:c=pink:r=%2:a=0.3").arg(fSeconds).arg(fRate), "-ac", "2",
             "-sample_fmt", "s16", fFile});
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

void decodeSpeed(const QString& fFile) {
    TAudioDecoder d;
    QString err;
    if (!d.Open(fFile, err)) {
        std::printf("decode: cannot open (%s)\n", qUtf8Printable(err));
        return;
    }
    TAudioFormat f{d.SourceRate(), d.SourceChannels(), TSampleKind::Float32, 32};
    d.Configure(f);
    std::vector<uint8_t> buf(size_t(4096) * size_t(f.BytesPerFrame()));
    const double c0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    long long frames = 0;
    for (int n; (n = d.Read(buf.data(), 4096)) > 0;)
        frames += n;
    const double wall = double(t.nsecsElapsed()) / 1e9;
    std::printf("decode only: %.1f s of audio in %.2f s wall, %.2f s CPU (%.0fx real time)\n",
                double(frames) / f.Rate, wall, cpuSeconds() - c0, double(frames) / f.Rate / wall);
}

void realTimeCpu(const QString& fFile, int fSeconds) {
    TBassPlayer e;
    e.SetOutputOptions(benchOutput());
    e.SetFileName(fFile);
    if (e.Play() != bspPlaying) {
        std::printf("playback: cannot play\n");
        return;
    }
    const double c0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(fSeconds) * 1000 && !e.HasStopped()) {
        QThread::msleep(600);
        e.DisplayRunningTime();
    }
    const double wall = double(t.nsecsElapsed()) / 1e9, cpu = cpuSeconds() - c0;
    std::printf(
        "real-time playback (FLAC 44.1 kHz/16, float to the null output): %.1f s wall, %.3f s CPU = %.2f%% "
        "of one core; position %s\n",
        wall, cpu, 100.0 * cpu / wall, qUtf8Printable(e.DisplayRunningTime()));
    e.Stop();
}

// Silence added between two tracks: how much later than the end of the first
// the second one's audio is heard.
void gap(const QString& fFirst, const QString& fSecond, const char* fLabel) {
    TPlayer q;
    q.SetOutputOptions(benchOutput());
    TTrackArray tracks;
    for (const QString& p : {fFirst, fSecond}) {
        tracks.push_back(std::make_unique<TTrack>());
        tracks.back()->FilePath = p;
    }
    q.AddTracksEnd(tracks);
    QElapsedTimer t;
    t.start();
    q.PlayFirstTrack();
    const double d1 = q.Engine()->DurationSeconds();
    double offset1 = -1, offset2 = -1;
    int tick = 0;
    while (q.IsPlayingState() && t.elapsed() < 60000) {
        QThread::msleep(10);
        const double now = double(t.nsecsElapsed()) / 1e9, pos = q.Engine()->PositionSeconds();
        if (q.CurrentPlayingIndex() == 1 && pos > 1.0 && offset1 < 0)
            offset1 = now - pos; // wall time at which the first track's start was heard
        if (q.CurrentPlayingIndex() == 2 && q.State() == bspPlaying && pos > 1.0 && offset2 < 0)
            offset2 = now - (d1 + pos);
        if (++tick % 60 == 0 && q.HasStopped()) // the 600 ms timer
            q.PlayNextTrackInList();
        if (offset2 >= 0)
            break;
    }
    q.Stop();
    if (offset1 < 0 || offset2 < 0)
        std::printf("gap (%s): not measured\n", fLabel);
    else
        std::printf("gap between tracks (%s): %.0f ms\n", fLabel, (offset2 - offset1) * 1000);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--seconds")
            seconds = QByteArray(argv[i + 1]).toInt();
    QTemporaryDir dir;
    const QString big = dir.filePath("ten-minutes.flac");
    if (!makeFlac(big, 600, 44100) || !makeFlac(dir.filePath("a.flac"), 3, 44100) ||
        !makeFlac(dir.filePath("b.flac"), 3, 44100) || !makeFlac(dir.filePath("c.flac"), 3, 48000)) {
        std::printf("ffmpeg could not make the fixtures\n");
        return 1;
    }
    decodeSpeed(big);
    realTimeCpu(big, seconds);
    gap(dir.filePath("a.flac"), dir.filePath("b.flac"), "same format, chained");
    gap(dir.filePath("a.flac"), dir.filePath("c.flac"), "44.1 then 48 kHz, reopened at the 600 ms poll");
    return 0;
}
