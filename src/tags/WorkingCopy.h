#pragma once
// The safe write of an audio file: the edit is made on a copy beside the real
// file (links resolved), the copy is flushed to its disk, then renamed over
// the file in one step. A failed write leaves the old file in place; a crash
// leaves either the old file or the new one.
//
// Many files at once (a many-files tag edit): their copies are flushed
// together, one filesystem flush per disk instead of one per file, and only
// then renamed.
#include <QList>
#include <QString>

namespace quorvel::tags {

struct TWorkingCopy {
    QString Path;   // the copy (".name.XXXXXX" beside the file)
    QString Target; // the real file it replaces
    bool IsValid() const { return !Path.isEmpty(); }
};

// Copies fFile (its link target when it is a link) beside itself with the
// same permission bits; the bytes are copied in the kernel where it can.
// An invalid copy, with *fError set, when it cannot be made.
TWorkingCopy MakeWorkingCopy(const QString& fFile, QString* fError = nullptr);

// Removes the copy (its file replaces nothing).
void DiscardWorkingCopy(const TWorkingCopy& fCopy);

// Flushes the copy to its disk and renames it over its target. False, with
// *fError set and the copy removed, when either step fails.
bool ReplaceWithWorkingCopy(const TWorkingCopy& fCopy, QString* fError = nullptr);

// The same for several copies: all are flushed first (one flush of each
// filesystem they are on), then each is renamed over its target. Per copy,
// whether it replaced its target; a copy that did not is removed, its
// error in (*fErrors)[i].
QList<bool> ReplaceWithWorkingCopies(const QList<TWorkingCopy>& fCopies, QStringList* fErrors = nullptr);

} // namespace quorvel::tags
