// bench_libfill [N] [--keep] [--async]: fills a new library with N synthetic
// titles (default 100000) through the bulk import, rebuilds the lookup tables
// and the full-text index, times each step, then times one-word prefix
// searches. Works in a temporary home; --keep leaves the library files there.
// The library is a copy of the template, which keeps Firebird's forced
// (synchronous) writes on; --async switches them off for the benchmark's copy
// (gfix -write async) to show how much of the time is waiting for the disk.
#include "AlbumArtists.h"
#include "LocalTime.h"
#include "CodeTables.h"
#include "DBCovers.h"
#include "DBFirebirdIBDAC.h"
#include "DBTitles.h"
#include "DevartLiteDataModule.h"
#include "FTSLite.h"
#include "FirebirdRoot.h"
#include "FlatLookups.h"
#include "SyntheticLibrary.h"
#include "TemplateLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void line(const char* fLabel, double fSeconds) {
    std::printf("%-34s %10.2f s\n", fLabel, fSeconds);
}

// Returns the time since the timer was started or last read and restarts it, so successive calls
// cut the run into adjoining laps; a lap of 2,500,000,000 ns comes back as 2.5. Work done between
// two calls is charged to the later one, even if it is not part of the step being named.
double seconds(QElapsedTimer& fTimer) {
    const double s = double(fTimer.nsecsElapsed()) / 1e9;
    fTimer.restart();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    quorvel::PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    int count = 100000;
    bool keep = false;
    bool async = false;
    bool verbose = false;
    // mid(1) drops the program name. toInt() gives 0 for text that is not a number, so unknown
    // words, zero and negative numbers leave count as it was; if several numbers are given, the
    // last one wins.
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QStringLiteral("--keep"))
            keep = true;
        else if (a == QStringLiteral("--async"))
            async = true;
        else if (a == QStringLiteral("--verbose"))
            verbose = true;
        else if (a.toInt() > 0)
            count = a.toInt();
    }

    // Declared ahead of the database objects, so it is destroyed after them and the folder is
    // removed once they are gone. The early returns below clean up the same way unless --keep was
    // given.
    QTemporaryDir home;
    home.setAutoRemove(!keep);
    // Each variable gets its own path below the temporary folder, such as <home>/XDG_DATA_HOME.
    // This comes before the library calls and before gfix is started, which inherits the
    // environment.
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    const QString libFile = home.path() + QStringLiteral("/QUORVELBENCH.FDB");
    QString error;
    if (!quorvel::CreateLibraryFromTemplate(libFile, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    if (async) {
        quorvel::EnsureFirebirdRoot();
        // Done before this program connects to the file. execute() returns a negative number when
        // gfix cannot be started or crashes, so the test against 0 also catches a missing tool.
        if (QProcess::execute(QStringLiteral("gfix"),
                              {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                               QStringLiteral("async"), libFile}) != 0) {
            std::fprintf(stderr, "gfix -write async failed\n");
            return 1;
        }
    }
    TDBFirebirdIBDAC db;
    db.UserName = QStringLiteral("SYSDBA");
    db.UseUnicode = true;
    db.DBFileName = libFile;
    if (!db.Connect()) {
        std::fprintf(stderr, "Cannot connect: %s\n", qUtf8Printable(db.LastError()));
        return 1;
    }
    TSQLiteDM lite;
    TDBTitles titles(&db);
    TDBCovers covers(&db);
    titles.DBCovers = &covers;
    int failures = 0;
    // Counts calls and ignores their content. It has to be set before the import, or records
    // reported during the fill would not show in the total.
    titles.CallBack_ErrLog = [&](const QVariantList&) { ++failures; };
    TSyntheticLibrary synthetic;

    std::printf("Library fill benchmark: %d titles, %d composers, %s writes\n", count,
                synthetic.ComposerCount(), async ? "asynchronous" : "forced (synchronous)");
    QElapsedTimer timer;
    timer.start();
    titles.ActiveIndexes(false);
    titles.ImportDataStart(false);
    // The synthetic title is made inside the timed loop, so the cost of generating it is part of
    // the fill figure, as is ImportDataFinish below.
    for (int i = 0; i < count; ++i) {
        const TAudioDataRead t = synthetic.Title(i);
        titles.CB_InsertaRecord(t.FilePath, t);
    }
    titles.ImportDataFinish();
    line("fill (bulk import)", seconds(timer));
    // Timed as a lap of its own, which keeps the index rebuild apart from the cost of inserting
    // rows.
    titles.ActivateStringIndexes(true);
    line("TITLES text indexes rebuilt", seconds(timer));
    std::printf("%-34s %10lld\n", "titles stored", static_cast<long long>(titles.CountRecords()));
    if (failures)
        std::printf("%-34s %10d\n", "records reported (cut or failed)", failures);

    // Lookup rebuild.
    const QString label = QStringLiteral("Unassigned");
    // Held through the base class so that one loop can rebuild tables of different types; they are
    // rebuilt in the order they are added here.
    std::vector<std::unique_ptr<TDBFlatLookup>> flat;
    flat.push_back(std::make_unique<TDBArtists>(&db));
    flat.push_back(std::make_unique<TDBAlbums>(&db));
    flat.push_back(std::make_unique<TDBComposers>(&db));
    flat.push_back(std::make_unique<TDBCompositions>(&db));
    flat.push_back(std::make_unique<TDBGroupings>(&db));
    flat.push_back(std::make_unique<TDBTechs>(&db));
    flat.push_back(std::make_unique<TDBCusts1>(&db));
    flat.push_back(std::make_unique<TDBCusts2>(&db));
    flat.push_back(std::make_unique<TDBCusts3>(&db));
    flat.push_back(std::make_unique<TDBGenres>(&db));
    flat.push_back(std::make_unique<TDBPeriods>(&db));
    // A second clock for the log, because seconds() restarts the other one at each lap and could
    // not give a running time.
    QElapsedTimer sinceStart;
    sinceStart.start();
    const TArrayCallback log = [&](const QVariantList& fEntry) {
        std::printf("    %8.3f  %s  %s\n", double(sinceStart.elapsed()) / 1000.0,
                    qUtf8Printable(fEntry.value(1).toString()), qUtf8Printable(fEntry.value(2).toString()));
    };
    if (verbose)
        for (auto& table : flat)
            table->CallBack_Log = log;
    bool ok = true;
    for (auto& table : flat)
        ok = table->RebuildFromTitles(titles, label) && ok;
    line("flat and coded lookups", seconds(timer));
    // Must succeed before DBobj() is handed to the two cross tables below. Opening it falls into
    // the album artists lap.
    if (!lite.CreateDatabaseAndConnect(home.path() + QStringLiteral("/QUORVELBENCH.db3"))) {
        std::fprintf(stderr, "Cannot open the full-text database\n");
        return 1;
    }
    TAlbumArtists albumArtists(&db);
    albumArtists.DM_MEM = lite.DBobj();
    ok = albumArtists.FillData2(titles, QString()) && ok;
    titles.HaveEmptyAlbumArtists(label);
    line("album artists (cross table)", seconds(timer));
    TDBInstruments instruments(&db);
    instruments.DM_MEM = lite.DBobj();
    ok = instruments.FillData2(titles) && ok;
    titles.HaveEmptyInstruments(label);
    line("instruments (cross table)", seconds(timer));
    std::printf("%-34s %10s\n", "lookup rebuild", ok ? "ok" : "FAILED");
    for (const char* t : {"COMPOSERS", "COMPOSITIONS", "ALBUMS", "ARTISTS", "ALBUMARTISTS",
                          "ALBUMARTIST_TITLES", "INSTRUMENTS", "INSTRUMENT_TITLES", "GENRES", "PERIODS"})
        std::printf("  %-32s %10lld rows\n", t, static_cast<long long>(db.RecordsCount(QLatin1String(t))));

    // Full-text index.
    TFTSLite fts(&db, &lite);
    // Restarted so that the row counts printed above are not charged to the index build.
    timer.restart();
    const bool built = fts.InsertReplaceFTSTable(TDBTitles::SqlDumpToFTS(), true, false);
    line("full-text index build", seconds(timer));
    std::printf("%-34s %10s\n", "full-text index", built ? "ok" : "FAILED");

    // Searches: one word each, median of 50.
    const QStringList words = synthetic.SearchWords();
    std::vector<double> times;
    qsizetype found = 0;
    // The words are used in turn, starting again from the first when there are fewer than 50. Each
    // pass has a fresh key list and its own timer, so adding up the keys stays outside the
    // measured time.
    for (int i = 0; i < 50; ++i) {
        QList<int> keys;
        QElapsedTimer t;
        t.start();
        fts.Search(words[i % words.size()], keys);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        found += keys.size();
    }
    // Sorting puts the minimum first and the maximum last. With an even 50 samples the median is
    // the mean of the two middle ones, indexes 24 and 25, so those indexes must change along with
    // the loop count.
    std::sort(times.begin(), times.end());
    std::printf("%-34s %10.2f ms (min %.2f, max %.2f; %lld keys in all)\n", "prefix search, median of 50",
                (times[24] + times[25]) / 2, times.front(), times.back(), static_cast<long long>(found));

    // Disconnects first, so the size is read after this connection to the library has ended.
    db.DisConnect();
    std::printf("%-34s %10.1f MB\n", "library file", double(QFileInfo(libFile).size()) / 1048576.0);
    std::printf("%-34s %10.1f MB\n", "full-text index file",
                double(QFileInfo(fts.FTSFileName()).size()) / 1048576.0);
    if (keep)
        std::printf("kept in %s\n", qUtf8Printable(home.path()));
    // 2 means a lookup rebuild or the index build failed, while 1 is used above for a setup that
    // could not be completed. Reported records do not change the exit code.
    return ok && built ? 0 : 2;
}
