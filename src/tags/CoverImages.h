#pragma once
// Cover pictures: image kinds, decoding, measuring and scaling with QImage, and
// the search for a cover picture file beside the audio files.
#include "TagTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

// One library title as seen by the cover search.
struct TCoverRecord {
    bool IsPortable = false; // the library stores drive-relative paths ("../...")
    QString DriveLetter;     // root the relative paths stand for (e.g. a mount point)
    QString AudioDir;        // with a trailing '/'
    QString AudioName;
    QString CoverDir; // with a trailing '/'
    QString CoverName;
};

namespace quorvel {

inline constexpr qint64 kMaxPictureFileSize = 32 * 1024 * 1024;

// True for a regular file (after following links) smaller than the cap; a
// device, FIFO or folder is never opened as a picture.
bool IsReadablePictureFile(const QString& fPath);
// The file's bytes when IsReadablePictureFile, else empty.
QByteArray ReadPictureFile(const QString& fPath);

// "jpg"/"jpeg" JPEG, "png" PNG, "bmp" BMP (case-insensitive), else None.
TGraphicType GraphicTypeFromExt(const QString& fExt);
// "jpg", "png", "bmp", else empty.
QString ExtFromGraphicType(TGraphicType fType);
TGraphicType FromMimeToGraphicType(const QString& fMime);
QString FromGraphicTypeToMime(TGraphicType fType);
// Kind from the bytes' signature (JPEG, PNG, BMP, GIF), Other when QImage can
// decode them, else None.
TGraphicType GraphicTypeFromBytes(const QByteArray& fBytes);

// The longer side becomes fMax, the shorter fMax * shorter / longer, rounded.
void ScaleToMax(int& fW, int& fH, int fMax);
// Decodes fBytes as fType, scales the longer side to fMax and re-encodes in the
// same kind (GIF and Other as PNG); empty on failure.
QByteArray ResizeImageBytes(const QByteArray& fBytes, TGraphicType fType, int fMax);

// Loads a picture file whose extension names a kind, scales it to fMax and
// writes it re-encoded into fStream; returns the extension in lower case,
// empty on failure (fStream emptied).
QString ResizePictureFile(const QString& fFileName, QByteArray& fStream, int fMax);
// Loads a picture file whose extension names a kind into fStream (re-encoded)
// with its size; returns the kind, None on failure (stream empty, size 0).
TGraphicType LoadPictureFile(const QString& fFileName, QByteArray& fStream, int& fWidth, int& fHeight);
// Size of encoded bytes of kind fType; false (size 0) when they cannot be decoded.
bool MeasureImage(TGraphicType fType, const QByteArray& fStream, int& fWidth, int& fHeight);
// Decodes fStream as the kind named by fExt into fPicture; false otherwise.
bool LoadPictureFromBytes(const QByteArray& fStream, const QString& fExt, QImage& fPicture);

// The cover picture of a folder (jpeg, jpg, png files, no subfolders): the only
// one, or the first preferred name ("cover.jpg", "cover.jpeg", "cover.png",
// "front.jpg", "front.png", "folder.jpg", album + ".jpg"). When several exist
// and none is preferred, fOnAmbiguous (if given) gets the folder; false.
bool FindCoverInFolder(const QString& fFolder, const QString& fAlbum, QString& fPath,
                       const std::function<void(const QString&)>& fOnAmbiguous = {});
// A new picture path for a title whose recorded picture is missing or
// elsewhere; false when nothing should change.
bool FindBetterCover(const TCoverRecord& fRec, QString& fPath,
                     const std::function<void(const QString&)>& fOnAmbiguous = {});
// Drive-relative paths: "../x" <-> fDrive + "/x" (first occurrence only).
QString RelativeToAbsolute(const QString& fPath, const QString& fDrive);
QString AbsoluteToRelative(const QString& fPath, const QString& fDrive);

} // namespace quorvel
