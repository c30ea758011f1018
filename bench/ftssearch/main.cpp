// bench_ftssearch [N]: fills a full-text index file with N synthetic title
// texts (default 100000) straight through the SQLite connection, then times
// one-word prefix searches (median of 50) and a two-word search. Works in a
// temporary folder.
#include "DevartLiteDataModule.h"
#include "LocalTime.h"
#include "FTSLite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
const char* const kComposers[] = {"Bach",         "Mozart",       "Beethoven", "Schubert", "Chopin",
                                  "Dvořák",       "Tchaikovsky",  "Debussy",   "Fauré",    "Saint-Saëns",
                                  "Verdi",        "Bartók",       "Janáček",   "Sibelius", "Purcell",
                                  "Rachmaninoff", "Shostakovich", "Grieg",     "Rameau",   "Mahler"};
const char* const kForms[] = {"Symphony", "Piano Concerto", "String Quartet", "Sonata", "Cantata",
                              "Mass",     "Suite",          "Nocturne",       "Étude",  "Requiem",
                              "Overture", "Partita",        "Serenade"};
const char* const kWords[] = {"Allegro",   "Adagio",    "Andante",      "Menuetto", "Scherzo",
                              "Presto",    "Largo",     "Rondo",        "Finale",   "Gigue",
                              "Sarabande", "Orchestra", "Philharmonic", "Quartet"};
// Counts the calling thread only: time spent waiting or in other threads is left out, which is why
// it can be well below the wall time of the same search.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
// N is deduced from the array and bounded(N) gives 0 to N-1, so a list can grow without a change
// here.
template <size_t N> const char* Pick(const char* const (&fItems)[N], QRandomGenerator& fRandom) {
    return fItems[fRandom.bounded(int(N))];
}
} // namespace

int main(int argc, char** argv) {
    quorvel::PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    // Zero, a negative number or text that is no number gives 1, so there is at least one row.
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath("BENCH.db3");

    TSQLiteDM dm;
    TFTSLite fts(nullptr, &dm);
    // The unicode61 tokenizer folds case and strips accents, so the query "dvorak" can find
    // "Dvořák". The table is created only if the connection succeeded.
    if (!dm.CreateDatabaseAndConnect(file) ||
        !fts.LiteDM()->EXECQuery(
            "CREATE VIRTUAL TABLE Lib USING fts4(NDX AS INTEGER,  body, tokenize=unicode61);", true, true)) {
        std::fprintf(stderr, "cannot create the index\n");
        return 1;
    }
    // The fixed seed makes one build produce the same rows for the same N, so its key counts can
    // be compared between runs.
    QRandomGenerator random(42);
    QElapsedTimer timer;
    timer.start();
    TDBQuery* write = dm.GenericQ();
    // One parameter fills both docid and NDX, so the row's own id in the index equals the title
    // key.
    write->SetSQL("INSERT OR REPLACE INTO Lib (docid, NDX, BODY) VALUES (:NDX, :NDX, :BODY)");
    fts.LiteDM()->StartTransaction();
    for (int i = 1; i <= n; ++i) {
        // Gives texts such as "Bach Sonata No. 3 in Allegro Largo Verdi Op. 7". The running number
        // at the end makes each text different.
        const QString body =
            QStringLiteral("%1 %2 No. %3 in %4 %5 %6 Op. %7")
                .arg(QString::fromUtf8(Pick(kComposers, random)), QString::fromUtf8(Pick(kForms, random)))
                .arg(random.bounded(40))
                .arg(QString::fromUtf8(Pick(kWords, random)), QString::fromUtf8(Pick(kWords, random)),
                     QString::fromUtf8(Pick(kComposers, random)))
                .arg(i);
        write->SetParam("NDX", i);
        write->SetParam("BODY", body);
        write->Execute();
        // SQLite pays for a disk write at each commit, so rows are committed 10,000 at a time.
        // With 25,000 rows the commits fall at 10,000 and 20,000, and the one after the loop keeps
        // the last 5,000.
        if (i % 10000 == 0) {
            fts.LiteDM()->CommitQuery();
            fts.LiteDM()->StartTransaction();
        }
    }
    fts.LiteDM()->CommitQuery();
    std::printf("%-36s %10.2f s (%d rows)\n", "fill", timer.elapsed() / 1000.0, n);

    // Lower-case beginnings or whole words, with and without accents, each matching an entry of
    // the lists above.
    const QStringList words{"bach",  "dvorak", "sonat", "requi", "schub",
                            "gigue", "fauré",  "rachm", "overt", "larg"};
    std::vector<double> times, cpu;
    qint64 hits = 0;
    // Ten words over 50 turns: each is searched five times, so the later turns may find their
    // pages already cached.
    for (int i = 0; i < 50; ++i) {
        QList<int> keys;
        QElapsedTimer t;
        t.start();
        const double c0 = ThreadCpuMs();
        fts.Search(words[i % words.size()], keys);
        cpu.push_back(ThreadCpuMs() - c0);
        times.push_back(t.nsecsElapsed() / 1e6);
        hits += keys.size();
    }
    // The two lists are sorted separately, so the median wall time and the median processor time
    // may belong to different searches. Index 25 of 50 is the upper of the two middle values.
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-36s %10.2f ms (min %.2f, max %.2f; %lld keys in all, %.0f per search)\n",
                "one-word prefix search, median of 50", times[times.size() / 2], times.front(), times.back(),
                hits, hits / 50.0);
    std::printf("%-36s %10.2f ms\n", "  processor time, median", cpu[cpu.size() / 2]);
    QList<int> keys;
    // A single run, not a median, so this figure varies more than the one above.
    timer.restart();
    fts.Search("bach cantat", keys);
    std::printf("%-36s %10.2f ms (%lld keys)\n", "two-word search", timer.nsecsElapsed() / 1e6,
                qint64(keys.size()));
    std::printf("%-36s %10.2f MB\n", "index file", QFileInfo(file).size() / 1048576.0);
    return 0;
}
