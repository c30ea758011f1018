// bench_edit [--titles 10000] [--edit 1000] [--rounds 5] [--dir DIR]: a
// library of generated audio files; then, --rounds times, the composer of
// --edit of them rewritten by TagLib alone, and by the tag edit (files, title
// rows, full-text entries, lookups). Prints both times, their medians and
// their ratio (the edit should stay within 3x), for two choices of files.
#include "AudioLibraryGenerator.h"
#include "LibrarySession.h"
#include "LocalTime.h"
#include "TagEdit.h"
#include "TagWriteBatch.h"
#include "Tagger.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

QStringList audioFiles(const QString& fFolder) {
    QStringList out;
    QDirIterator it(fFolder, {"*.flac", "*.mp3", "*.m4a", "*.wav", "*.aif", "*.aiff"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    quorvel::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains("--help")) {
        std::printf("bench_edit [--titles 10000] [--edit 1000] [--rounds 5] [--dir DIR]\n");
        return 0;
    }
    auto opt = [&](const QString& fName, const QString& fDefault) {
        const qsizetype i = args.indexOf(fName);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fDefault;
    };
    const int titles = opt("--titles", "10000").toInt();
    const int edited = opt("--edit", "1000").toInt();
    const int rounds = std::max(1, opt("--rounds", "5").toInt());
    QTemporaryDir tmp;
    const QString dir = opt("--dir", tmp.path());
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());

    quorvel::bench::TGeneratedLibrary gen;
    if (!quorvel::bench::GenerateAudioLibrary(dir + QStringLiteral("/lib%1").arg(titles), titles, gen))
        return 1;
    TLibrarySession session;
    QString error;
    if (!session.Open(dir + QStringLiteral("/edit%1.fdb").arg(titles), &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    TLibManagerPlayer* man = session.Manager();
    man->Tagger()->OverrideScanFolders = {gen.Folder};
    man->Tagger()->OverrideFormats = {"flac", "mp3", "m4a", "wav", "aif"};
    QElapsedTimer t;
    t.start();
    man->ScanFiles(true, true, false);
    std::printf("bench_edit: %d titles imported in %.1f s\n", man->LastSummary().Inserted, t.elapsed() / 1000.0);

    const QStringList all = audioFiles(gen.Folder);
    // Two choices of files: every n-th title of the library (each row on a
    // page of its own: the worst case for the library's commit), and one run
    // of titles as they lie in the folders (an album, a composer's works).
    const qsizetype step = std::max<qsizetype>(1, all.size() / std::max(1, edited));
    QStringList spread;
    for (qsizetype i = 0; i < all.size() && spread.size() < edited; i += step)
        spread << all.at(i);
    const QStringList block = all.mid(all.size() / 3, edited);

    TTagger tagger;
    quorvel::library::TTagEdit edit(tagger, man);
    bool failed = false;
    auto median = [](QList<double> fValues) {
        std::sort(fValues.begin(), fValues.end());
        return fValues.isEmpty() ? 0.0 : fValues.at(fValues.size() / 2);
    };
    auto measure = [&](const char* fName, const QStringList& fFiles) {
        QList<double> taglib, edits, files;
        for (int round = 0; round < rounds; ++round) {
            // What is waiting to be written goes to the disk first (the
            // generated files, the import, the round before): neither side
            // should pay for it.
            ::sync();
            // TagLib alone: the same tag in the same files, in place.
            t.restart();
            for (const QString& f : fFiles) {
                TagLib::FileRef ref(QFile::encodeName(f).constData(), false);
                if (ref.isNull() || !ref.file())
                    continue;
                TagLib::PropertyMap props = ref.file()->properties();
                props.replace("COMPOSER", TagLib::String(QStringLiteral("TagLib %1").arg(round).toStdString(),
                                                         TagLib::String::UTF8));
                ref.file()->setProperties(props);
                ref.save();
            }
            const double taglibMs = t.nsecsElapsed() / 1e6;
            ::sync();
            quorvel::library::TEditUndoLog log;
            TAudioDataWrite record;
            record.blank();
            // A new value each round: every file and row really changes.
            record.Tag(etComposer) = QStringLiteral("Bench, Composer %1 %2").arg(fName).arg(round);
            record.ToModify[etComposer] = true;
            // Where the time goes: the files with their rows (rewritten as
            // each file is done), then the commit, the full-text entries and
            // the lookups.
            double filesMs = 0;
            edit.Progress = [&](const QString&) { filesMs = t.nsecsElapsed() / 1e6; };
            t.restart();
            const auto r = edit.Write(fFiles, record, log);
            const double editMs = t.nsecsElapsed() / 1e6;
            failed = failed || !r.Failed.isEmpty() || r.Keys.size() != fFiles.size();
            std::printf("  %s, round %d: TagLib alone %.0f ms, tag edit %.0f ms (files and rows %.0f, then "
                        "commit, full-text, lookups %.0f), x%.2f; %lld written, %lld rows\n",
                        fName, round + 1, taglibMs, editMs, filesMs, editMs - filesMs,
                        taglibMs > 0 ? editMs / taglibMs : 0.0, qint64(r.Written.size()), qint64(r.Keys.size()));
            taglib << taglibMs;
            edits << editMs;
            files << filesMs;
        }
        const double a = median(taglib), b = median(edits);
        std::printf("%s, %lld files, medians of %d: TagLib alone %.0f ms, tag edit (files + library) %.0f ms "
                    "(files and rows %.0f), x%.2f (aim: x3)\n",
                    fName, qint64(fFiles.size()), rounds, a, b, median(files), a > 0 ? b / a : 0.0);
    };
    std::printf("(%d files written at a time)\n", quorvel::library::TagWriteThreads());
    measure("every n-th title", spread);
    measure("titles in a row", block);
    return failed ? 1 : 0;
}
