#pragma once
// The state of files as the file system tells it, for the scans that skip
// unchanged files: an audio file's size, modification time and inode, and a
// stamp of the pictures a title's cover may come from.
#include <QHash>
#include <QString>
#include <QStringList>

namespace quorvel::library {

// The wall clock, in nanoseconds since the epoch (the file system's times).
qint64 WallClockNs();

// A file as the file system describes it.
struct TFileStat {
    bool Ok = false; // a regular file (links followed) whose state was read
    qint64 Size = -1;
    qint64 MTimeNs = 0;
    quint64 Inode = 0;
};
TFileStat StatFile(const QString& fPath);
// The same for the entry fName of the open folder fDirFd.
TFileStat StatFileAt(int fDirFd, const char* fName);

// The state of the pictures a cover may come from, as text (inode, size,
// modification and change times of each), and the latest modification time
// among them (0 when none).
struct TPictureStamp {
    QString Text;
    qint64 NewestNs = 0;
};
// Whether a file name is one of a picture a cover may come from (jpeg, jpg,
// png, bmp).
bool IsPictureName(const QString& fName);
// The picture files directly in fFolder.
TPictureStamp FolderPicturesStamp(const QString& fFolder);

// The stamp of a folder's pictures built from its entries as a walk meets
// them (the same as FolderPicturesStamp's).
class TPicturesStampBuilder {
public:
    // fName (its decoded form fShown) of the open folder fDirFd, when it is a
    // picture file.
    void AddAt(int fDirFd, const char* fName, const QString& fShown);
    TPictureStamp Stamp();

private:
    QStringList oLines;
    qint64 oNewestNs = 0;
};

// What a walk of the scan folders saw: the state of each file met (by path)
// and the stamp of the pictures of each folder walked (by path, without a
// trailing '/'), so that a scan need not ask again.
struct TWalkStats {
    qint64 StartedNs = 0; // when the walk began
    QHash<QString, TFileStat> Files;
    QHash<QString, TPictureStamp> Folders;
};
// The picture file a track names (empty name: empty stamp).
TPictureStamp PictureFileStamp(const QString& fPictureFile);

} // namespace quorvel::library
