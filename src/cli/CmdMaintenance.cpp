// quorvelctl compact | reindex [TAG...] | syncfts | dedupe | empty [--yes] |
// version, each with [--library FILE]: the library maintenance commands, run
// by the library's own maintenance (the main window's Library menu runs the
// same), with the manager's progress lines on standard output. Ctrl+C or
// SIGTERM stops a command between steps; a stopped or failed compaction
// leaves the library as it was.
#include "CliCommand.h"
#include "CliSupport.h"

#include "AppContext.h"
#include "DBFirebirdIBDAC.h"
#include "LibMaintenance.h"
#include "LibManager.h"
#include "LibrarySession.h"
#include "TagEdit.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

using quorvel::library::TLibMaintenance;

struct TMaintArgs {
    QString Library;
    QStringList Words; // reindex: the tags
    bool Yes = false;
};

// Reads [--library FILE], --yes when fYes, words when fWords; an exit code
// (2) for a wrong command line, 0 otherwise.
int parse(const char* fName, const QStringList& fArgs, bool fYes, bool fWords, TMaintArgs& fOut) {
    for (int i = 0; i < fArgs.size(); ++i) {
        const QString& a = fArgs.at(i);
        if (a == QLatin1String("--library") && i + 1 < fArgs.size())
            fOut.Library = fArgs.at(++i);
        else if (fYes && a == QLatin1String("--yes"))
            fOut.Yes = true;
        else if (cli::IsOption(a))
            return cli::BadUsage(fName, QStringLiteral("unknown option %1").arg(a));
        else if (fWords)
            fOut.Words << a;
        else
            return cli::BadUsage(fName, QStringLiteral("unexpected argument %1").arg(a));
    }
    return 0;
}

// The library of --library (never created), else the settings file's; the
// manager reporting on standard output. Null after saying why.
TLibManagerPlayer* openLibrary(const QString& fLibrary) {
    cli::MessagesToStandardError();
    TLibrarySession& session = cli::Context().Library();
    QString error;
    if (!session.Open(fLibrary, &error, false)) {
        cli::Err(error);
        return nullptr;
    }
    TLibManagerPlayer* man = session.Manager();
    // The backup tool's own lines (one a table, index, domain...) are left out.
    TLibReporter reporter = cli::PrintingReporter(true);
    reporter.Progress = [print = reporter.Progress](const QString& fText) {
        if (!fText.startsWith(QLatin1String("gbak:")))
            print(fText);
    };
    man->SetReporter(reporter);
    return man;
}

QString libraryFile() {
    return cli::Context().Library().File();
}

// Runs fWork (a maintenance step ending with a compaction) with Ctrl+C as its
// stop; says why it failed. The exit code.
int runCompacting(TLibManagerPlayer& fManager, const std::function<bool(TLibMaintenance&)>& fWork,
                  const QString& fDone) {
    TLibMaintenance maint(fManager);
    const qint64 before = QFileInfo(libraryFile()).size();
    bool ok = false;
    {
        const cli::TInterruptScope interrupt([&fManager] { fManager.StopFlag().Request(); });
        ok = fWork(maint);
    }
    fManager.SendEventToPlayerLoadLib();
    if (!ok) {
        // A refusal was said already (through the messages).
        if (!maint.Refused())
            cli::Err(QStringLiteral("%1: %2").arg(
                libraryFile(), maint.LastError().isEmpty() ? QStringLiteral("stopped") : maint.LastError()));
        return 1;
    }
    cli::Out(QStringLiteral("%1: %2 (%3 bytes, %4 before)")
                 .arg(libraryFile(), fDone)
                 .arg(QFileInfo(libraryFile()).size())
                 .arg(before));
    return 0;
}

// Reports the lookup codes given to more than one value (found after a rebuild).
void warnDuplicateCodes(TLibManagerPlayer& fManager) {
    const QString codes = fManager.CheckForDuplicateCodes();
    if (!codes.isEmpty())
        cli::Err(QString(codes).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

int runCompact(const QStringList& fArgs) {
    TMaintArgs args;
    if (const int rc = parse("compact", fArgs, false, false, args))
        return rc;
    TLibManagerPlayer* man = openLibrary(args.Library);
    if (!man)
        return 1;
    return runCompacting(
        *man, [](TLibMaintenance& fMaint) { return fMaint.CompactDB(); }, QStringLiteral("compacted"));
}

int runReindex(const QStringList& fArgs) {
    TMaintArgs args;
    if (const int rc = parse("reindex", fArgs, false, true, args))
        return rc;
    TSetEnumTags tags = args.Words.isEmpty() ? TSetEnumTags::All() : TSetEnumTags();
    for (const QString& w : args.Words) {
        const std::optional<TEnumTags> tag = quorvel::library::TagFromName(w);
        if (!tag)
            return cli::BadUsage("reindex", QStringLiteral("unknown tag %1").arg(w));
        tags.Include(*tag);
    }
    TLibManagerPlayer* man = openLibrary(args.Library);
    if (!man)
        return 1;
    const int rc = runCompacting(
        *man, [tags](TLibMaintenance& fMaint) { return fMaint.Reindex(tags); },
        QStringLiteral("re-indexed and compacted"));
    warnDuplicateCodes(*man);
    return rc;
}

int runSyncFts(const QStringList& fArgs) {
    TMaintArgs args;
    if (const int rc = parse("syncfts", fArgs, false, false, args))
        return rc;
    TLibManagerPlayer* man = openLibrary(args.Library);
    if (!man)
        return 1;
    bool ok = false;
    {
        const cli::TInterruptScope interrupt([man] { man->StopFlag().Request(); });
        ok = TLibMaintenance(*man).SynchFTS();
    }
    if (!ok) {
        cli::Err(libraryFile() + QStringLiteral(": the full-text index could not be synchronised"));
        return 1;
    }
    cli::Out(libraryFile() + QStringLiteral(": full-text index synchronised"));
    return 0;
}

int runDedupe(const QStringList& fArgs) {
    TMaintArgs args;
    if (const int rc = parse("dedupe", fArgs, false, false, args))
        return rc;
    TLibManagerPlayer* man = openLibrary(args.Library);
    if (!man)
        return 1;
    TLibMaintenance maint(*man);
    QStringList dups;
    maint.CheckForDuplicates(dups);
    if (dups.isEmpty()) {
        cli::Out(libraryFile() + QStringLiteral(": no duplicate entries"));
        return 0;
    }
    for (const QString& d : dups)
        cli::Out(QStringLiteral("duplicate: ") + d);
    bool ok = false;
    {
        const cli::TInterruptScope interrupt([man] { man->StopFlag().Request(); });
        // Their folders are emptied of their titles and scanned again: only
        // they (the settings file's scan folders may be another library's).
        cli::ScanOnly(*man, TLibManager::NormaliseFolderList(dups));
        ok = maint.RemoveDuplicates(dups);
    }
    man->SendEventToPlayerLoadLib();
    warnDuplicateCodes(*man);
    QStringList left;
    maint.CheckForDuplicates(left);
    cli::Out(QStringLiteral("%1: %2 files had duplicate entries, %3 left%4")
                 .arg(libraryFile())
                 .arg(dups.size())
                 .arg(left.size())
                 .arg(ok ? QString() : QStringLiteral(" (interrupted)")));
    return ok && left.isEmpty() ? 0 : 1;
}

// Asks on the terminal: true for "y" or "yes".
bool confirmed(const QString& fQuestion) {
    std::fputs((fQuestion + QStringLiteral(" [y/N] ")).toUtf8().constData(), stderr);
    std::fflush(stderr);
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

int runEmpty(const QStringList& fArgs) {
    TMaintArgs args;
    if (const int rc = parse("empty", fArgs, true, false, args))
        return rc;
    TLibManagerPlayer* man = openLibrary(args.Library);
    if (!man)
        return 1;
    if (!args.Yes) {
        const bool terminal = ::isatty(STDIN_FILENO);
        if (!terminal || !confirmed(QStringLiteral("Library %1 is going to be cleared (emptied); we are NOT "
                                                   "deleting audio files. Empty it?")
                                        .arg(libraryFile()))) {
            cli::Err(QStringLiteral("%1: not emptied%2")
                         .arg(libraryFile(),
                              terminal ? QString() : QStringLiteral(" (no terminal to ask: give --yes)")));
            return 1;
        }
    }
    return runCompacting(
        *man, [](TLibMaintenance& fMaint) { return fMaint.Empty(); },
        QStringLiteral("emptied and compacted"));
}

int runVersion(const QStringList& fArgs) {
    TMaintArgs args;
    if (const int rc = parse("version", fArgs, false, false, args))
        return rc;
    if (!openLibrary(args.Library))
        return 1;
    const QString version = TLibMaintenance::LibraryVersion(cli::Context().Library().DB());
    if (version.isEmpty()) {
        cli::Err(libraryFile() + QStringLiteral(": no library version"));
        return 1;
    }
    cli::Out(QStringLiteral("Library version: ") + version);
    return 0;
}

const TCliCommand kCompact("compact", "compact [--library FILE]  compact the library (backup and restore)",
                           runCompact);
const TCliCommand kReindex("reindex",
                           "reindex [--library FILE] [TAG...]  rebuild the lookup tables of the tags "
                           "(composer, artist...; all when none), then compact",
                           runReindex);
const TCliCommand kSyncFts("syncfts", "syncfts [--library FILE]  rebuild the full-text index from the titles",
                           runSyncFts);
const TCliCommand kDedupe("dedupe",
                          "dedupe [--library FILE]  list the files present more than once in the library, "
                          "remove the entries of their folders and scan those folders again",
                          runDedupe);
const TCliCommand kEmpty("empty",
                         "empty [--yes] [--library FILE]  empty the library (asks on the terminal unless "
                         "--yes; the audio files stay)",
                         runEmpty);
const TCliCommand kVersion("version", "version [--library FILE]  the library's structure version",
                           runVersion);

} // namespace
