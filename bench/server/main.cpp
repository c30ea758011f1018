// A library on a Firebird server (a private server on localhost, see
// tests/library/PrivateFirebirdServer.h) next to the same library embedded:
// the import of N synthetic titles (bulk import, lookups, full-text index),
// a new client's connect with its index build, a one-word search and a
// composer selection (medians of 20).
#include "BenchTools.h"
#include "FillLibrary.h"
#include "PrivateFirebirdServer.h"
#include "SyntheticLibrary.h"

#include "AppFolders.h"
#include "DBDataset.h"
#include "DBObjectRoot.h"
#include "FTSLite.h"
#include "LibrarySession.h"
#include "TitlePrinter.h"
#include "XMLClassic.h"
#include "XMLIO.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Needs fRuns of at least 1, since an empty list has no middle. For an even count it takes the
// upper of the two middle values: of 20 runs, the 11th smallest.
double medianMs(int fRuns, const std::function<void()>& fRun) {
    std::vector<double> ms;
    for (int i = 0; i < fRuns; ++i) {
        QElapsedTimer t;
        t.start();
        fRun();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Calls fRun before looking at fOk, so the step runs even after an earlier failure, and fOk can
// only go from true to false: one flag gathers the outcome of several steps.
double seconds(const std::function<bool()>& fRun, bool& fOk) {
    QElapsedTimer t;
    t.start();
    fOk = fRun() && fOk;
    return double(t.elapsed()) / 1000.0;
}

// Import and NewClient are in seconds, Search and Select are medians in milliseconds. Found and
// Selected hold the title count of the last run. Word must start empty, because queries() compares
// word lengths with it.
struct TFigures {
    double Import = 0, NewClient = 0, Search = 0, Select = 0;
    int Found = 0, Selected = 0;
    QString Word;
};

// The most frequent composer of the library.
QString topComposer(TDBObjectRoot* fDB) {
    auto ds = fDB->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT FIRST 1 COMPOSER FROM TITLES GROUP BY COMPOSER ORDER BY COUNT(*) DESC"));
    // Stays empty when the query fails or the library has no titles.
    QString name;
    if (ds->Open() && !ds->IsEmpty())
        name = ds->Fields(0).AsString();
    ds->Close();
    return name;
}

// Search and selection figures of a connected session.
void queries(TLibrarySession& fSession, TFigures& fOut) {
    TLibManagerPlayer& man = *fSession.Manager();
    man.Panels = {etComposer, etComposition, etAlbum};
    const QString composer = topComposer(man.DBObj());
    // A word of the library: the first five letters of the longest word of
    // its top composer's name.
    for (const QString& w : composer.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts))
        if (w.size() > fOut.Word.size())
            fOut.Word = w;
    // From Johann Sebastian Bach the loop keeps Sebastian, which gives "sebas"; among words of
    // equal length the first wins.
    fOut.Word = fOut.Word.left(5).toLower();
    fOut.Search = medianMs(20, [&] {
        man.FilterLibrary(fOut.Word);
        man.RequeryAllData();
        fOut.Found = man.TitlesDataset() ? man.TitlesDataset()->RecordCount() : 0;
        // Part of the timed run, and done so that the next run does not start in the filtering
        // mode.
        man.SetFilteringMode(false);
    });
    fOut.Select = medianMs(20, [&] {
        // Comes first so that a run does not begin with the previous run's selection.
        man.ClearInputs();
        QString why;
        quorvel::library::SelectByText(man, QStringLiteral("composer"), composer, &why);
        man.PanelSelected(true, etComposer);
        man.RequeryAllData();
        fOut.Selected = man.TitlesDataset() ? man.TitlesDataset()->RecordCount() : 0;
    });
}

// Import, new client and queries of fLibrary; fNewCache: makes the next
// client start without an index.
bool measure(const QString& fLibrary, int fTitles, const std::function<void()>& fNewClient, TFigures& fOut) {
    bool ok = true;
    {
        // The inner block destroys the importing session before fNewClient() prepares the start of
        // the second one.
        TLibrarySession first;
        QString error;
        if (!first.Open(fLibrary, &error)) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(error));
            return false;
        }
        fOut.Import = seconds([&] { return quorvel::bench::FillSyntheticLibrary(*first.Manager(), fTitles); }, ok);
    }
    fNewClient();
    TLibrarySession second;
    QString error;
    // ok still carries the outcome of the import here, so a failed import also ends the
    // measurement, though only after this open.
    fOut.NewClient = seconds([&] { return second.Open(fLibrary, &error, false); }, ok);
    if (!ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return false;
    }
    queries(second, fOut);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int titles = 10000;
    const QStringList args = app.arguments();
    // The bound leaves room for the value after the option; if --titles is repeated, the last one
    // counts.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--titles"))
            titles = args[i + 1].toInt();
    // Declared before the server and so destroyed after it: the folder outlives the server that
    // was given its path.
    QTemporaryDir dir;
    quorvel::bench::UsePrivateHome(dir.path());
    // The server gets this password and the settings below repeat it for the clients, so both must
    // stay the same.
    const QString password = QStringLiteral("bench-Pw-1");
    libtest::TPrivateFirebirdServer server(dir.path(), password, QStringLiteral(QUORVEL_BENCH_BUILD_DIR));
    if (!server.Running()) {
        std::fprintf(stderr, "No Firebird server: %s\n", qUtf8Printable(server.Error()));
        return 1;
    }
    const QString settings = quorvel::SettingsFileName(QString::fromLatin1(quorvel::kAppName));
    QDir().mkpath(QFileInfo(settings).path());
    TXMLClassic::WriteTaggerInitializationXMLFile(settings);
    {
        // Loads the file just written, changes the three database values and saves it, all before
        // measure() opens the first session.
        TXMLIO xml(QString::fromLatin1(quorvel::kAppName));
        xml.LoadFile();
        xml.CoreSetORCreateValue2(QStringLiteral("database//user"), QStringLiteral("SYSDBA"));
        xml.CoreSetORCreateValue2(QStringLiteral("database//password"), password);
        xml.CoreSetORCreateValue2(QStringLiteral("database//server"), server.Server());
        xml.SaveFile();
    }
    QDir().mkpath(dir.path() + QStringLiteral("/srv"));
    const QString local = dir.path() + QStringLiteral("/local/BENCH.FDB");
    const QString remote = server.PathOf(dir.path() + QStringLiteral("/srv/BENCH.FDB"));

    TFigures embedded, onServer;
    int cache = 0;
    // The server is measured only if the embedded run succeeded. The embedded library loses its
    // index file before the new client opens it; the server's client gets an unused cache folder
    // instead, cache-1 at the first call. That variable stays changed for the rest of the process,
    // so with this order the embedded run keeps the original cache folder.
    const bool ok =
        measure(local, titles, [&] { QFile::remove(TFTSLite::FTSFileNameOf(local)); }, embedded) &&
        measure(remote, titles,
                [&] {
                    qputenv("XDG_CACHE_HOME",
                            (dir.path() + QStringLiteral("/cache-%1").arg(++cache)).toUtf8());
                },
                onServer);
    if (!ok)
        return 1;
    // The server's figures come first in each row, although they are measured second. Each run
    // picks its own search word, and the one printed is the server's.
    std::printf("%d titles, server on localhost (private, SuperServer)    server     embedded\n", titles);
    std::printf("  import (bulk, lookups, full-text index)        %8.2f s  %8.2f s\n", onServer.Import,
                embedded.Import);
    std::printf("  new client: connect and build its index        %8.2f s  %8.2f s\n", onServer.NewClient,
                embedded.NewClient);
    std::printf("  one-word search \"%s\" (%5d titles), median %8.1f ms %8.1f ms (%d titles embedded)\n",
                qUtf8Printable(onServer.Word), onServer.Found, onServer.Search, embedded.Search, embedded.Found);
    std::printf("  composer selection (%5d titles), median     %8.1f ms %8.1f ms (%d titles embedded)\n",
                onServer.Selected, onServer.Select, embedded.Select, embedded.Selected);
    return 0;
}
