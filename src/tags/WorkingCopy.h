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

#include <vector>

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

// A replaced file's former contents, still held open: the filesystem frees
// them when this goes. Freeing a file's blocks can wait for the disk (a disk
// mounted with online discard trims them there and then), so a many-files
// write lets them go where that wait costs nothing.
class TReplacedFile {
public:
    TReplacedFile() = default;
    explicit TReplacedFile(int fFd) : oFd(fFd) {}
    ~TReplacedFile() { Release(); }
    TReplacedFile(TReplacedFile&& fOther) noexcept : oFd(fOther.oFd) { fOther.oFd = -1; }
    TReplacedFile& operator=(TReplacedFile&& fOther) noexcept;
    TReplacedFile(const TReplacedFile&) = delete;
    TReplacedFile& operator=(const TReplacedFile&) = delete;
    void Release();

private:
    int oFd = -1;
};

// The same for several copies: all are flushed first (one flush of each
// filesystem they are on), then each is renamed over its target. Per copy,
// whether it replaced its target; a copy that did not is removed, its
// error in (*fErrors)[i]. With fReplaced, (*fReplaced)[i] holds the former
// contents of the i-th target (empty where there were none to hold).
QList<bool> ReplaceWithWorkingCopies(const QList<TWorkingCopy>& fCopies, QStringList* fErrors = nullptr,
                                     std::vector<TReplacedFile>* fReplaced = nullptr);

} // namespace quorvel::tags
