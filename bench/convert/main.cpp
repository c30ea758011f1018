// bench_convert [--convert] [--copy] [--compact] [--titles N] [--files N]
// (all three when none is named). Prints each figure with its reference.
#include "AudioFilesManager.h"
#include "DBFirebirdIBDAC.h"
#include "DevartLiteDataModule.h"
#include "FillLibrary.h"
#include "LibMaintenance.h"
#include "LibManagerPlayer.h"
#include "TemplateLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace quorvel::convert;

namespace {

// Waits without a time limit. A program that cannot be started, crashes or returns a non-zero code
// gives false alike, so a missing ffmpeg, lame or cp is handled as a failed step. Only the error
// channel is forwarded; standard output stays in the QProcess.
bool run(const QString& fProgram, const QStringList& fArgs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(fProgram, fArgs);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Gives wall seconds whether or not fWork succeeds; a caller that needs to tell a failed run from
// a fast one has to pass fOk.
double timed(const std::function<bool()>& fWork, bool* fOk = nullptr) {
    QElapsedTimer t;
    t.start();
    const bool ok = fWork();
    if (fOk)
        *fOk = ok;
    return double(t.nsecsElapsed()) / 1e9;
}

// Processor time of this process and of its children waited for, in seconds.
double cpuSeconds() {
    double total = 0;
    // RUSAGE_CHILDREN covers only children that have ended and been waited for. run() waits before
    // it returns, so the time of lame or cp is in the total by the second reading in measured().
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Wall and processor seconds of fWork (the machine may be shared: the
// processor time is the steadier figure).
struct TTimes {
    double Wall = 0;
    double Cpu = 0;
};
// The processor total is read before and after the work, outside the wall clock: a total going
// from 2.0 to 5.5 gives Cpu 3.5. With several threads or children at once, Cpu can exceed Wall.
TTimes measured(const std::function<bool()>& fWork, bool* fOk) {
    const double cpu = cpuSeconds();
    const double wall = timed(fWork, fOk);
    return {wall, cpuSeconds() - cpu};
}

// A high-water mark that never falls during the life of the process, in KB on Linux; children are
// not counted.
long maxRssKB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void benchConvert(const QString& fDir) {
    const QString flac = fDir + QStringLiteral("/long.flac");
    const QString wav = fDir + QStringLiteral("/long.wav");
    // The source is 600 seconds of pink noise at 44.1 kHz in two channels.
    const QStringList tone = {"-nostdin", "-loglevel", "error", "-y",
                              "-f",       "lavfi",     "-i",    "anoisesrc=d=600:c=pink:r=44100:a=0.3",
                              "-ac",      "2"};
    // The order matters: the second command decodes the FLAC made by the first, so both encoders
    // get the same audio. If the first fails, the second is not run.
    if (!run(QStringLiteral("ffmpeg"), tone + QStringList{flac}) ||
        !run(QStringLiteral("ffmpeg"),
             {"-nostdin", "-loglevel", "error", "-y", "-i", flac, "-c:a", "pcm_s16le", wav})) {
        std::printf("convert: cannot make the 10-minute files (ffmpeg)\n");
        return;
    }
    bool ok = false;
    // The reference starts from the WAV and so has no FLAC to decode, while our conversion below
    // starts from the FLAC. The ratio therefore includes the decoding: 11 s against 10 s gives
    // 1.10.
    const TTimes lame = measured(
        [&] {
            return run(QStringLiteral("lame"), {"--quiet", "-b320", wav, fDir + QStringLiteral("/ref.mp3")});
        },
        &ok);
    TAudioFilesManager man;
    man.ActionToPerform = efaconvert;
    man.DestinationMode = edcjustfilename;
    man.oDestinationPath = fDir + QStringLiteral("/out");
    man.IfDuplicateAction = edupoverride;
    man.LoadFromStrings({flac});
    bool ours = false;
    const TTimes conv = measured([&] { return man.Perform_Action(); }, &ours);
    std::printf(
        "convert 10-min FLAC to MP3 (-b320): %.2f s wall, %.2f s cpu (%s); lame alone from WAV: %.2f s wall, "
        "%.2f s cpu (%s); ratio %.2f wall, %.2f cpu (target <= 1.10)\n",
        conv.Wall, conv.Cpu, ours ? "ok" : "FAILED", lame.Wall, lame.Cpu, ok ? "ok" : "FAILED",
        conv.Wall / lame.Wall, conv.Cpu / lame.Cpu);
}

void benchCopy(const QString& fDir, int fFiles) {
    const QString src = fDir + QStringLiteral("/many");
    QStringList files;
    QByteArray block(256 * 1024, '\0');
    // The product has to stay within int: the last index, 262143, gives 2,075,910,417, just under
    // the limit of 2,147,483,647. A block longer than 271,182 bytes would overflow.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 7919) >> 3);
    for (int i = 0; i < fFiles; ++i) {
        // A hundred files go in each folder: number 250 becomes d2/f250.flac. The content is only
        // the byte pattern, not real FLAC. mkpath accepts a folder that already exists.
        const QString f = src + QStringLiteral("/d%1/f%2.flac").arg(i / 100).arg(i);
        QDir().mkpath(QFileInfo(f).path());
        QFile out(f);
        out.open(QIODevice::WriteOnly);
        out.write(block);
        files << f;
    }
    // Writes the new source files out to the disk first, so that this work does not fall into the
    // time of cp, which runs next.
    run(QStringLiteral("sync"), {});
    bool ok = false;
    const TTimes cp = measured(
        [&] {
            return run(QStringLiteral("cp"), {"-r", src, fDir + QStringLiteral("/cp-copy")});
        },
        &ok);
    TAudioFilesManager man;
    man.DestinationMode = edcCommonstructure;
    man.oDestinationPath = fDir + QStringLiteral("/our-copy");
    man.LoadFromStrings(files);
    // Taken once the sources exist and the list is loaded, so the growth up to the next reading
    // comes from the copy and the little that follows it.
    const long rssBefore = maxRssKB();
    bool ours = false;
    const TTimes copy = measured([&] { return man.Perform_Action(); }, &ours);
    std::printf(
        "copy %d files of 256 KB: %.2f s wall, %.2f s cpu (%s); cp -r: %.2f s wall, %.2f s cpu (%s); ratio "
        "%.2f wall, %.2f cpu (target <= 1.50)\n",
        fFiles, copy.Wall, copy.Cpu, ours ? "ok" : "FAILED", cp.Wall, cp.Cpu, ok ? "ok" : "FAILED",
        copy.Wall / cp.Wall, copy.Cpu / cp.Cpu);
    // A large file: the peak memory stays where it was (blocks of 1 MB).
    const QString big = fDir + QStringLiteral("/big.bin");
    {
        // The inner scope closes the file, and so flushes it, before it is loaded and copied
        // below.
        QFile out(big);
        out.open(QIODevice::WriteOnly);
        for (int i = 0; i < 2048; ++i)
            out.write(block); // 512 MB
    }
    // The same manager is used again, so the list, the mode and the destination are all renewed
    // before the big file is loaded.
    man.Clear();
    man.DestinationMode = edcjustfilename;
    man.oDestinationPath = fDir + QStringLiteral("/big-copy");
    man.LoadFromStrings({big});
    // As the figure is a peak, the last reading exceeds this one only if the big file needed more
    // memory than anything before it.
    const long rssMid = maxRssKB();
    man.Perform_Action();
    std::printf(
        "peak memory: %ld KB before the copies, %ld KB after 2,000 files, %ld KB after a 512 MB file\n",
        rssBefore, rssMid, maxRssKB());
}

void benchCompact(const QString& fDir, int fTitles) {
    const QString lib = fDir + QStringLiteral("/BENCH.FDB");
    QString err;
    if (!quorvel::CreateLibraryFromTemplate(lib, &err)) {
        std::printf("compact: %s\n", qPrintable(err));
        return;
    }
    TDBFirebirdIBDAC db;
    db.UserName = QStringLiteral("SYSDBA");
    db.UseUnicode = true;
    TDevartLiteDataModule lite;
    TLibManagerPlayer man(&db, &lite);
    man.RememberLibrary = false;
    if (!man.ConnectToLib(lib)) {
        std::printf("compact: cannot connect\n");
        return;
    }
    std::printf("filling %d titles...\n", fTitles);
    // The filling can take long, and a redirected stdout is buffered: without the flush this line
    // would show up much later.
    std::fflush(stdout);
    quorvel::bench::FillSyntheticLibrary(man, fTitles);
    // Half the titles deleted, as after removing large folders.
    db.EXECQuery(QStringLiteral("DELETE FROM TITLES WHERE MOD(NDX, 2) = 0"), true, true);
    // Firebird does not shrink its file when rows are deleted, so this is still the size of the
    // full library.
    const qint64 before = QFileInfo(lib).size();
    quorvel::library::TLibMaintenance maint(man);
    bool ok = false;
    const double t = timed([&] { return maint.CompactDB(); }, &ok);
    // A new QFileInfo is made for the second size because one object may keep the size it has
    // already read.
    std::printf("compact %d-title library (half deleted): %.2f s (%s); file %.1f MB before, %.1f MB after\n",
                fTitles, t, ok ? "ok" : qPrintable(maint.LastError()), before / 1048576.0,
                QFileInfo(lib).size() / 1048576.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("bench_convert [--convert] [--copy] [--compact] [--titles N] [--files N]\n");
        return 0;
    }
    // The default also applies when the name is the last argument; text that is no number gives 0.
    const auto value = [&](const QString& fName, int fDefault) {
        const qsizetype i = args.indexOf(fName);
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fDefault;
    };
    // Naming any one part switches the others off: "--copy --files 500" runs the copy alone, with
    // folders d0 to d4. "--files 500" by itself still runs all three.
    const bool all = !args.contains(QStringLiteral("--convert")) &&
                     !args.contains(QStringLiteral("--copy")) && !args.contains(QStringLiteral("--compact"));
    // Shared by the three parts, which use different names inside it, and removed with its content
    // when main returns.
    QTemporaryDir dir;
    // Set before any part runs, so that whatever follows this variable, child processes included,
    // keeps its cache in the temporary folder.
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    if (all || args.contains(QStringLiteral("--convert")))
        benchConvert(dir.path());
    if (all || args.contains(QStringLiteral("--copy")))
        benchCopy(dir.path(), value(QStringLiteral("--files"), 2000));
    if (all || args.contains(QStringLiteral("--compact")))
        benchCompact(dir.path(), value(QStringLiteral("--titles"), 100000));
    // A failed part shows only in the printed text; the exit code stays 0.
    return 0;
}
