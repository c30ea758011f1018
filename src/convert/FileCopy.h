#pragma once
// Copying one file for the files manager: streamed in blocks (memory stays
// flat whatever the size), written to a temporary file beside the target and
// renamed over it only once every byte is written and the file closed without
// error, so that a full disk or a failing write never leaves a half file nor
// spoils an existing target.
#include <QString>

namespace quorvel::convert {

// True when both paths name the same file: the same path, or the same device
// and inode (a link, a second mount).
bool SameFile(const QString& fA, const QString& fB);

// Copies fSource to fTarget (its folder made with its missing parents; an
// existing fTarget replaced; the source's permissions and modification time
// kept). False with the reason in fError when the source cannot be read, the
// folder cannot be made, or the copy is not whole. fSync: the copy is on the
// disk before it returns (a move deletes its source next).
bool CopyFileChecked(const QString& fSource, const QString& fTarget, QString* fError = nullptr,
                     bool fSync = false);

// Renames fFrom over fTo (replacing it) in one step; false with fError.
bool ReplaceFile(const QString& fFrom, const QString& fTo, QString* fError = nullptr);

} // namespace quorvel::convert
