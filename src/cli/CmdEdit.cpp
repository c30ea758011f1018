// quorvelctl edit [--library FILE] TAG=VALUE... FILE...: writes the given tags
// into the files, and brings the library's rows, full-text entries and lookups
// in line in the same step (a file outside the library is only written); one
// line per file. quorvelctl undo [--library FILE]: puts back the files of the
// last "quorvelctl edit", once.
#include "CliCommand.h"
#include "CliSupport.h"

#include "AppContext.h"
#include "AppFolders.h"
#include "LibrarySession.h"
#include "TagEdit.h"
#include "Tagger.h"

#include <QDir>
#include <QFileInfo>

namespace {

using quorvel::library::TEditUndoLog;
using quorvel::library::TTagEdit;

QString undoLogFile() {
    return QDir(quorvel::DataFolder(QString::fromLatin1(quorvel::kAppName))).filePath(QStringLiteral("EditUndo.xml"));
}

// The library of --library (an error when it cannot be opened), else the
// settings file's when there is one (files only otherwise).
bool openLibrary(const QString& fLibrary, TLibManagerPlayer*& fManager) {
    fManager = nullptr;
    cli::MessagesToStandardError();
    TLibrarySession& session = cli::Context().Library();
    QString error;
    if (session.Open(fLibrary, &error, false)) {
        fManager = session.Manager();
        return true;
    }
    if (!fLibrary.isEmpty()) {
        cli::Err(error);
        return false;
    }
    cli::Err(QStringLiteral("no library (%1): the files only").arg(error));
    return true;
}

int runEdit(const QStringList& fArgs) {
    QString library;
    TAudioDataWrite record;
    record.blank();
    QStringList files;
    bool badTag = false;
    for (int i = 0; i < fArgs.size(); ++i) {
        const QString& a = fArgs.at(i);
        if (a == QLatin1String("--library") && i + 1 < fArgs.size()) {
            library = fArgs.at(++i);
        } else if (cli::IsOption(a)) {
            return cli::BadUsage("edit", QStringLiteral("unknown option %1").arg(a));
        } else if (a.contains(QLatin1Char('=')) && !QFileInfo::exists(a)) {
            QString why;
            if (!quorvel::library::ParseTagAssignment(a, record, &why)) {
                cli::Out(QStringLiteral("error: ") + why);
                badTag = true;
            }
        } else {
            files << QFileInfo(a).absoluteFilePath();
        }
    }
    if (files.isEmpty() || (record.Modify().IsEmpty() && !badTag))
        return cli::BadUsage("edit");
    if (record.Modify().IsEmpty())
        return 1;
    TLibManagerPlayer* man = nullptr;
    if (!openLibrary(library, man))
        return 1;
    TTagger tagger;
    TTagEdit edit(tagger, man);
    TEditUndoLog log;
    TAudioDataWrite common;
    // Logs the files as they are (a file that cannot be read is not logged).
    edit.Read(files, common, log);
    const auto r = edit.Write(files, record, log);
    if (!log.Save(undoLogFile()))
        cli::Err(QStringLiteral("could not save the undo log ") + undoLogFile());
    for (const QString& f : files)
        cli::Out((r.Failed.contains(f) ? QStringLiteral("error: not written: ") : QStringLiteral("written: ")) + f);
    return (badTag || !r.Failed.isEmpty()) ? 1 : 0;
}

int runUndo(const QStringList& fArgs) {
    QString library;
    for (int i = 0; i < fArgs.size(); ++i) {
        if (fArgs.at(i) == QLatin1String("--library") && i + 1 < fArgs.size())
            library = fArgs.at(++i);
        else
            return cli::BadUsage("undo", QStringLiteral("unknown argument %1").arg(fArgs.at(i)));
    }
    TEditUndoLog log;
    if (!log.Load(undoLogFile()) || log.IsEmpty()) {
        cli::Out(QStringLiteral("nothing to undo"));
        return 0;
    }
    TLibManagerPlayer* man = nullptr;
    if (!openLibrary(library, man))
        return 1;
    TTagger tagger;
    TTagEdit edit(tagger, man);
    // A file changed since the edit is left as it is (no one to ask).
    const auto r = edit.Undo(log);
    log.Save(undoLogFile());
    for (const QString& f : r.Restored)
        cli::Out(QStringLiteral("restored: ") + f);
    for (const QString& f : r.Skipped)
        cli::Out(QStringLiteral("skipped (missing or changed since): ") + f);
    for (const QString& f : r.Failed)
        cli::Out(QStringLiteral("error: not written: ") + f);
    return r.Failed.isEmpty() ? 0 : 1;
}

const TCliCommand kEdit("edit", "edit [--library FILE] TAG=VALUE... FILE...", runEdit);
const TCliCommand kUndo("undo", "undo [--library FILE]", runUndo);

} // namespace
