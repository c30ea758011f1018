#pragma once
// The state of files as the file system tells it, for the scans that skip
// unchanged files: an audio file's size, modification time and inode, and a
// stamp of the pictures a title's cover may come from.
#include <QString>

namespace quorvel::library {

// A file as the file system describes it.
struct TFileStat {
    bool Ok = false; // a regular file (links followed) whose state was read
    qint64 Size = -1;
    qint64 MTimeNs = 0;
    quint64 Inode = 0;
};
TFileStat StatFile(const QString& fPath);

// The state of the pictures a cover may come from, as text (inode, size,
// modification and change times of each), and the latest modification time
// among them (0 when none).
struct TPictureStamp {
    QString Text;
    qint64 NewestNs = 0;
};
// The picture files (jpeg, jpg, png, bmp) directly in fFolder.
TPictureStamp FolderPicturesStamp(const QString& fFolder);
// The picture file a track names (empty name: empty stamp).
TPictureStamp PictureFileStamp(const QString& fPictureFile);

} // namespace quorvel::library
