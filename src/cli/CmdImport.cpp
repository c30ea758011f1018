// quorvelctl import [--full] [--reread] [--library FILE] FOLDER...: brings the
// library in line with the audio files of the folders (incremental scan), or
// imports them afresh (--full), printing the progress lines and a summary. The
// incremental scan does not read the files unchanged on disk since it last
// read them; --reread reads and compares every file.
#include "CliCommand.h"
#include "CliSupport.h"

#include "AppContext.h"
#include "LibrarySession.h"
#include "StopFlag.h"

#include <QFileInfo>

namespace {

int runImport(const QStringList& fArgs) {
    bool full = false;
    bool reread = false;
    QString library;
    QStringList folders;
    for (int i = 0; i < fArgs.size(); ++i) {
        const QString& a = fArgs.at(i);
        if (a == QLatin1String("--full")) {
            full = true;
        } else if (a == QLatin1String("--reread")) {
            reread = true;
        } else if (a == QLatin1String("--library") && i + 1 < fArgs.size()) {
            library = fArgs.at(++i);
        } else if (cli::IsOption(a)) {
            return cli::BadUsage("import", QStringLiteral("unknown option %1").arg(a));
        } else {
            folders << QFileInfo(a).absoluteFilePath();
        }
    }
    if (folders.isEmpty())
        return cli::BadUsage("import");
    for (const QString& f : folders)
        if (!QFileInfo(f).isDir()) {
            cli::Err(QStringLiteral("quorvelctl import: not a folder: %1").arg(f));
            return 2;
        }
    cli::MessagesToStandardError();
    TLibrarySession& session = cli::Context().Library();
    QString error;
    if (!session.Open(library, &error)) {
        cli::Err(error);
        return 1;
    }
    TLibManagerPlayer* man = session.Manager();
    cli::ScanOnly(*man, folders);
    // The incremental scan captions every file with its path: no captions.
    man->SetReporter(cli::PrintingReporter(full));
    man->RereadAll = reread;
    bool done = false;
    {
        // Ctrl+C or SIGTERM stops the scan at the next file.
        const cli::TInterruptScope interrupt([man] { man->StopFlag().Request(); });
        done = full ? man->ScanFiles(true, true, false) : man->ScanFiles2(false);
    }
    const TScanSummary& s = man->LastSummary();
    man->SendEventToPlayerLoadLib();
    // Files met but not taken are counted with the files and listed.
    const qsizetype notTaken = s.NotTaken.size();
    const QString notTakenText =
        notTaken ? QStringLiteral(", %1 not imported").arg(notTaken) : QString();
    if (full)
        cli::Out(QStringLiteral("%1: %2 files read, %3 titles imported%4%5")
                     .arg(session.File())
                     .arg(s.FilesSeen + notTaken)
                     .arg(s.Inserted)
                     .arg(notTakenText, done ? QString() : QStringLiteral(" (interrupted)")));
    else
        cli::Out(QStringLiteral("%1: %2 files, %3 new, %4 changed, %5 unchanged, %6 duplicates skipped, "
                                "%7 not read (unchanged on disk)%8%9")
                     .arg(session.File())
                     .arg(s.FilesSeen + notTaken)
                     .arg(s.Inserted)
                     .arg(s.Updated)
                     .arg(s.Unchanged)
                     .arg(s.Duplicates.size())
                     .arg(s.NotRead)
                     .arg(notTakenText, done ? QString() : QStringLiteral(" (interrupted)")));
    for (const QString& d : s.Duplicates)
        cli::Err(d + QStringLiteral(" has duplicate entries"));
    for (const quorvel::library::TNotTaken& n : s.NotTaken)
        cli::Err(QStringLiteral("%1: not imported: %2").arg(n.Path, n.Why));
    return done ? 0 : 1;
}

} // namespace

static TCliCommand
    gImport("import",
            "import [--full] [--reread] [--library FILE] FOLDER...  scan folders into the library "
            "(--full: import afresh; --reread: read every file, unchanged on disk or not)",
            runImport);
