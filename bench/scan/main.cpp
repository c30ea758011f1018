// bench_scan: times the library scans against reading the same files with
// TagLib alone, and the filter engine on a large library. The rescans are
// timed three ways: nothing changed (unchanged files are not read), 100 files
// changed, and every file read and compared (quorvelctl import --reread);
// beside them, what opening and closing the library alone costs a new process
// (the database engine's start included), a part of each rescan's figures.
//
//   bench_scan [--files 2000,10000] [--dir DIR] [--titles 100000] [--threads T]
//              [--async] [--no-scan] [--no-filter] [--filter-library FILE] [--repeat N]
//
// --repeat N runs every scan measurement N times (each import into a new
// library) and prints the medians, and the peak memory of the median run: on
// a shared machine single runs vary by a quarter.
// Files are generated once under DIR (default: a temporary folder) and kept
// there when DIR is given. Each measurement runs in a child process so that
// its peak memory and its CPU time (all its threads) are its own; the cache is
// warmed by a first TagLib pass.
#include "AppFolders.h"
#include "AudioLibraryGenerator.h"
#include "CustomAudioDBObjects.h"
#include "DBCovers.h"
#include "DBFirebirdIBDAC.h"
#include "DBTitles.h"
#include "FTSLite.h"
#include "FillLibrary.h"
#include "FirebirdRoot.h"
#include "LibrarySession.h"
#include "LocalTime.h"
#include "SyntheticLibrary.h"
#include "TagReadAhead.h"
#include "Tagger.h"
#include "TemplateLibrary.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// CPU time of every thread of this process so far (user and system), in ms.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

QStringList audioFiles(const QString& fFolder) {
    QStringList out;
    QDirIterator it(fFolder, {"*.flac", "*.mp3", "*.m4a", "*.wav", "*.aif"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// The floor: tags and audio properties of every file with TagLib, one thread.
int runTagLib(const QString& fMusic) {
    qint64 sink = 0;
    for (const QString& f : audioFiles(fMusic)) {
        TagLib::FileRef ref(QFile::encodeName(f).constData(), true, TagLib::AudioProperties::Average);
        if (ref.isNull())
            continue;
        if (ref.tag())
            sink += ref.tag()->properties().size();
        if (ref.audioProperties())
            sink += ref.audioProperties()->lengthInMilliseconds();
    }
    return int(sink & 1);
}

// Changes the comment of fCount files spread over the library (a different
// text at each call).
void changeFiles(const QString& fMusic, int fCount) {
    static int round = 0;
    ++round;
    const QStringList files = audioFiles(fMusic);
    if (files.isEmpty())
        return;
    const qsizetype step = std::max<qsizetype>(1, files.size() / fCount);
    int changed = 0;
    for (qsizetype i = 0; i < files.size() && changed < fCount; i += step, ++changed) {
        TagLib::FileRef ref(QFile::encodeName(files.at(i)).constData(), false);
        if (ref.isNull() || !ref.tag())
            continue;
        ref.tag()->setComment(TagLib::String(QStringLiteral("changed %1.%2").arg(round).arg(i).toStdString(),
                                             TagLib::String::UTF8));
        ref.save();
    }
}

// "files/read" of an incremental scan: the files seen and those whose tags it read.
QString scanCounts(const TScanSummary& fSummary, qint64 fRead) {
    return QStringLiteral("%1/%2").arg(fSummary.Inserted + fSummary.Updated + fSummary.Unchanged).arg(fRead);
}

QString runScan(const QString& fMode, const QString& fMusic, const QString& fLibrary, int fThreads) {
    TLibrarySession session;
    QString error;
    if (!session.Open(fLibrary, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return QStringLiteral("-1");
    }
    TLibManagerPlayer* man = session.Manager();
    man->Tagger()->OverrideScanFolders = {fMusic};
    man->Tagger()->OverrideFormats = {"flac", "mp3", "m4a", "wav", "aif"};
    man->ReadThreads = fThreads;
    QElapsedTimer phase;
    phase.start();
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_VERBOSE")) {
        // Captions, and progress lines without the per-file and per-title ones.
        auto show = [&phase](const QString& fText) {
            std::fprintf(stderr, "  %8.2f s  %s\n", phase.elapsed() / 1000.0, qUtf8Printable(fText));
        };
        TLibReporter reporter;
        reporter.ProgressTitle = show;
        reporter.Progress = [show](const QString& fText) {
            if (!fText.isEmpty() && !fText.startsWith('(') && !fText.startsWith('[') &&
                !fText.startsWith('/') && !fText.contains(QLatin1String(": ")))
                show(fText);
        };
        man->SetReporter(reporter);
    }
    if (fMode == "full") {
        man->ScanFiles(true, true, false);
        return QString::number(man->LastSummary().Inserted);
    }
    man->RereadAll = fMode == "reread";
    const qint64 readBefore = quorvel::library::FilesReadSoFar();
    man->ScanFiles2(false);
    return scanCounts(man->LastSummary(), quorvel::library::FilesReadSoFar() - readBefore);
}

// Opening and closing the library alone: the part of a rescan's time any
// command on the library pays (in a new process, the database engine's own
// start as well).
int runAttach(const QString& fLibrary) {
    TLibrarySession session;
    QString error;
    if (!session.Open(fLibrary, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return -1;
    }
    return 0;
}

double median(QList<double> fValues) {
    std::sort(fValues.begin(), fValues.end());
    return fValues.isEmpty() ? 0 : fValues.at(fValues.size() / 2);
}

int runFilter(const QString& fLibrary, int fTitles) {
    TLibrarySession session;
    QString error;
    if (!session.Open(fLibrary, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    TLibManagerPlayer* man = session.Manager();
    TSyntheticLibrary synthetic;
    QElapsedTimer t;
    t.start();
    if (quorvel::bench::FillSyntheticLibrary(*man, fTitles))
        std::printf("  library of %lld titles filled in %.1f s\n", man->Titles()->CountRecords(),
                    t.elapsed() / 1000.0);

    man->Panels = {etComposer, etComposition, etAlbum, etArtist, etAlbumArtists, etGenre, etInstruments};
    man->SelectedValues = QStringList(man->Panels.size(), QString());
    man->SelectedKeyValues = QStringList(man->Panels.size(), QString());
    man->ReloadLibraryData();
    auto ds = session.DB()->CreateDataset();
    ds->SetSQL("SELECT FIRST 20 NDX, COMPOSER FROM COMPOSERS WHERE NDX > 0 ORDER BY NDX");
    ds->Open();
    QList<double> select, text;
    int rows = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        man->SelectedValues[0] = ds->Fields(1).AsString();
        man->SelectedKeyValues[0] = ds->Fields(0).AsString();
        man->PanelSelected(true, etComposer);
        t.restart();
        man->RequeryAllData();
        select << t.nsecsElapsed() / 1e6;
        rows += int(man->TitleKeys().size());
    }
    std::printf("  select one composer (titles + 6 panels), median of %lld: %.1f ms (avg %d titles)\n",
                select.size(), median(select), select.isEmpty() ? 0 : rows / int(select.size()));
    man->ReloadLibraryData();
    const QStringList words = synthetic.SearchWords();
    rows = 0;
    const double textCpuStart = cpuMs();
    for (int i = 0; i < 20 && !words.isEmpty(); ++i) {
        const QString w = words.at(i % words.size());
        t.restart();
        man->FilterLibrary(w);
        text << t.nsecsElapsed() / 1e6;
        rows += int(man->TitleKeys().size());
    }
    const double textCpu = text.isEmpty() ? 0 : (cpuMs() - textCpuStart) / text.size();
    std::printf("  free-text filter of one word, median of %lld: %.1f ms (avg %d titles, cpu %.0f ms each)\n",
                text.size(), median(text), text.isEmpty() ? 0 : rows / int(text.size()), textCpu);
    // Where the time of the filter goes: the key buffer, then the titles and panels.
    QList<double> keys, requery;
    for (int i = 0; i < 20 && !words.isEmpty(); ++i) {
        t.restart();
        man->SetSearchParametersNew2(words.at(i % words.size()));
        keys << t.nsecsElapsed() / 1e6;
        t.restart();
        man->RequeryFromSearch2();
        requery << t.nsecsElapsed() / 1e6;
    }
    std::printf("    of which: full-text keys to the buffer %.1f ms, titles and panels %.1f ms (medians)\n",
                median(keys), median(requery));
    // The figures count only if the panels are right: each against its own
    // query over the buffer of the last word.
    QStringList wrong;
    for (TEnumTags tag : std::as_const(man->Panels)) {
        auto own = session.DB()->CreateDataset();
        own->SetSQL(man->LookupObject(tag)->SelectPanelSQL(
            QStringLiteral("INNER JOIN SBUFFER ON (T.NDX = SBUFFER.TITLESNDX)")));
        TDBDataset* shown = man->PanelDataset(tag);
        if (!own->Open() || !shown || shown->RecordCount() != own->RecordCount())
            wrong << quorvel::TagIdentifier(tag);
    }
    std::printf("    panels against their own queries: %s\n",
                wrong.isEmpty() ? "same rows" : qUtf8Printable("DIFFER: " + wrong.join(", ")));
    return wrong.isEmpty() ? 0 : 1;
}

// Library files are made from the template; with fAsync their forced
// (synchronous) writes are switched off, as bench_libfill --async does.
bool newLibrary(const QString& fFile, bool fAsync) {
    QFile::remove(fFile);
    if (!quorvel::CreateLibraryFromTemplate(fFile))
        return false;
    if (!fAsync)
        return true;
    quorvel::EnsureFirebirdRoot();
    return QProcess::execute(QStringLiteral("gfix"), {"-user", "SYSDBA", "-write", "async", fFile}) == 0;
}

struct TResult {
    double Ms = 0;
    long RssKb = 0;
    QString Out;
    double CpuMs = 0; // CPU time of all its threads
};

// The run of median time among fTimes runs of fRun.
TResult medianOf(int fTimes, const std::function<TResult()>& fRun) {
    std::vector<TResult> runs;
    for (int i = 0; i < fTimes; ++i)
        runs.push_back(fRun());
    std::sort(runs.begin(), runs.end(), [](const TResult& a, const TResult& b) { return a.Ms < b.Ms; });
    return runs[runs.size() / 2];
}

TResult child(const QStringList& fArgs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), fArgs);
    p.waitForFinished(-1);
    TResult r;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("RESULT ")) {
            const QStringList f = line.split(' ');
            r.Ms = f.value(1).toDouble();
            r.RssKb = f.value(2).toLong();
            r.Out = f.value(3);
            r.CpuMs = f.value(4).toDouble();
        } else if (!line.isEmpty()) {
            std::printf("%s\n", qUtf8Printable(line));
        }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    quorvel::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    auto opt = [&](const QString& fName, const QString& fDefault) {
        const qsizetype i = args.indexOf(fName);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fDefault;
    };
    const int threads = opt("--threads", "0").toInt();
    if (args.contains("--run")) {
        const QString mode = opt("--run", "");
        QElapsedTimer t;
        t.start();
        const double cpuStart = cpuMs();
        QString n;
        if (mode == "taglib")
            n = QString::number(runTagLib(opt("--music", "")));
        else if (mode == "attach")
            n = QString::number(runAttach(opt("--library", "")));
        else if (mode == "filter")
            return runFilter(opt("--library", ""), opt("--titles", "100000").toInt());
        else
            n = runScan(mode, opt("--music", ""), opt("--library", ""), threads);
        std::printf("RESULT %.1f %ld %s %.1f\n", t.nsecsElapsed() / 1e6, maxRssKb(), qUtf8Printable(n),
                    cpuMs() - cpuStart);
        return 0;
    }
    if (args.contains("--help")) {
        std::printf("bench_scan [--files 2000,10000] [--dir DIR] [--titles 100000] [--threads T] "
                    "[--async] [--no-scan] [--no-filter] [--filter-library FILE]\n");
        return 0;
    }

    QTemporaryDir tmp;
    const QString dir = opt("--dir", tmp.path());
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    const QString t = QString::number(threads);
    const int repeat = std::max(1, opt("--repeat", "1").toInt());
    const bool async = args.contains("--async");
    std::printf("bench_scan: %s writes, reader threads %s\n", async ? "asynchronous" : "forced (synchronous)",
                threads > 0 ? qUtf8Printable(t) : "automatic");

    if (!args.contains("--no-scan")) {
        for (const QString& nText : opt("--files", "2000,10000").split(',')) {
            const int n = nText.toInt();
            quorvel::bench::TGeneratedLibrary gen;
            const QString genDir = dir + QStringLiteral("/lib%1").arg(n);
            std::printf("== %d files under %s\n", n, qUtf8Printable(genDir));
            std::fflush(stdout);
            if (!quorvel::bench::GenerateAudioLibrary(genDir, n, gen))
                return 1;
            std::printf("  %d with an embedded cover\n", gen.WithEmbeddedCover);
            child({"--run", "taglib", "--music", gen.Folder}); // warm the cache
            const TResult floor = medianOf(repeat, [&] {
                return child({"--run", "taglib", "--music", gen.Folder});
            });
            std::printf("  TagLib alone, one thread:        %8.0f ms  cpu %5.0f ms\n", floor.Ms, floor.CpuMs);
            // CPU time and its ratio to the floor's: steadier than the wall
            // time on a shared machine, and the wall time's lower bound is
            // that CPU time over the cores.
            const auto cpu = [&](const TResult& fRun) {
                return QStringLiteral("cpu %1 ms x%2")
                    .arg(fRun.CpuMs, 5, 'f', 0)
                    .arg(fRun.CpuMs / floor.CpuMs, 0, 'f', 2);
            };
            const QString full = home.path() + QStringLiteral("/FULL%1.FDB").arg(n);
            const TResult f = medianOf(repeat, [&] {
                newLibrary(full, async);
                QFile::remove(home.path() + QStringLiteral("/FULL%1.db3").arg(n));
                return child({"--run", "full", "--music", gen.Folder, "--library", full, "--threads", t});
            });
            std::printf("  full import (ScanFiles):         %8.0f ms  x%.2f  peak %ld MB  %s  (%s titles)\n",
                        f.Ms, f.Ms / floor.Ms, f.RssKb / 1024, qUtf8Printable(cpu(f)), qUtf8Printable(f.Out));
            const QString inc = home.path() + QStringLiteral("/INC%1.FDB").arg(n);
            const TResult a = medianOf(repeat, [&] {
                newLibrary(inc, async);
                QFile::remove(home.path() + QStringLiteral("/INC%1.db3").arg(n));
                return child(
                    {"--run", "incremental", "--music", gen.Folder, "--library", inc, "--threads", t});
            });
            std::printf(
                "  incremental into empty library:  %8.0f ms  x%.2f  peak %ld MB  %s  (%s files/read)\n",
                a.Ms, a.Ms / floor.Ms, a.RssKb / 1024, qUtf8Printable(cpu(a)), qUtf8Printable(a.Out));
            // The rescans: "(files seen/files read)".
            const auto rescan = [&](const char* fLabel, const char* fMode, const char* fTarget,
                                    const std::function<void()>& fBefore) {
                const TResult r = medianOf(repeat, [&] {
                    if (fBefore)
                        fBefore();
                    return child({"--run", fMode, "--music", gen.Folder, "--library", inc, "--threads", t});
                });
                std::printf("  %-32s %8.0f ms  x%.2f%s  peak %ld MB  %s  (%s files/read)\n", fLabel, r.Ms,
                            r.Ms / floor.Ms, fTarget, r.RssKb / 1024, qUtf8Printable(cpu(r)),
                            qUtf8Printable(r.Out));
                std::fflush(stdout);
            };
            const TResult attach = medianOf(repeat, [&] {
                return child({"--run", "attach", "--library", inc});
            });
            std::printf("  of each rescan, opening and closing the library: %5.0f ms  %s\n", attach.Ms,
                        qUtf8Printable(cpu(attach)));
            rescan("rescan, nothing changed:", "incremental", " (target x0.30)", {});
            rescan("rescan, 100 files changed:", "incremental", " (target x0.40)",
                   [&] { changeFiles(gen.Folder, 100); });
            rescan("rescan, every file read:", "reread", "", {});
        }
    }
    if (!args.contains("--no-filter")) {
        const QString titles = opt("--titles", "100000");
        std::printf("== filter engine on %s titles\n", qUtf8Printable(titles));
        std::fflush(stdout);
        // --filter-library FILE keeps the filled library for later runs.
        const QString library = opt("--filter-library", home.path() + "/FILTER.FDB");
        if (!QFile::exists(library))
            newLibrary(library, async);
        child({"--run", "filter", "--library", library, "--titles", titles});
    }
    return 0;
}
