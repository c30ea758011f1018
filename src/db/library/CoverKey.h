#pragma once
// Cover key of a title: the upper-case hexadecimal MD5 digest of its cover
// picture scaled to a longer side of 256 pixels, or "N/A" when the title has
// no usable cover. The picture is taken from the first of three sources that
// yields one: the cover embedded in (or loaded into) the track record, the
// picture file the track names, and a cover file in the audio file's folder.
// The functions that work keys out take the cache of what earlier calls
// learnt (TCoverKeyCache, CoverKeyCache.h): the library manager's during its
// scans.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TAudioDataRead;
class TDBCovers;

namespace quorvel::covers {

class TCoverKeyCache;

inline constexpr int kCoverSide = 256;
inline constexpr const char* kNoCoverKey = "N/A";

// A picture ready for the cover store: encoded bytes and their kind as the
// extension text "jpg", "png" or "bmp".
struct TCoverPicture {
    QByteArray Bytes;
    QString Kind;
};

// What the key computation reads from a track record.
struct TCoverSources {
    QByteArray CoverBytes;   // cover bytes of the record (may be empty)
    QString CoverKind;       // their kind: "jpg", "png", "bmp" or empty (no usable cover)
    QString PictureFileName; // the track's picture file tag
    QString AudioFolder;     // folder of the audio file
    QString Album;           // the track's album tag
};

// Image kind of an extension ("jpg"/"jpeg" -> "jpg", "png", "bmp"); empty for
// any other extension. Case-insensitive.
QString KindFromExtension(const QString& fExtension);

// 32 upper-case hexadecimal digits of the MD5 digest of fBytes.
QString CoverDigest(const QByteArray& fBytes);

// Decodes fBytes as fKind, scales the picture so that its longer side is
// fMaxSide and encodes it again in the same kind. Bytes whose content is of
// another of the three kinds than announced are taken as what they are.
// Empty picture on any failure. The form with a cache takes the picture from
// it when the same bytes were scaled before.
TCoverPicture ScalePicture(const QByteArray& fBytes, const QString& fKind, int fMaxSide = kCoverSide);
TCoverPicture ScalePicture(TCoverKeyCache& fCache, const QByteArray& fBytes, const QString& fKind,
                           int fMaxSide = kCoverSide);

// Loads a picture file whose extension names a kind and scales it like
// ScalePicture. Empty picture when the file is missing, of another kind or
// cannot be decoded. With a cache, a file unchanged since it was scaled (its
// inode, size and times) is not read again.
TCoverPicture ScalePictureFile(const QString& fFileName, int fMaxSide = kCoverSide);
TCoverPicture ScalePictureFile(TCoverKeyCache& fCache, const QString& fFileName, int fMaxSide = kCoverSide);

// The cover store's folder search: the only picture of the folder (jpeg, jpg,
// png, bmp; no subfolders), or with several pictures the first present of
// <album>.jpg, cover/front/folder with the extensions jpeg, jpg, png, bmp.
// Names compare without regard to case; the path returned is spelled as on
// disk. Empty when none is found. With a cache, a folder whose entries are
// unchanged is not listed again.
QString FindFolderCover(const QString& fFolder, const QString& fAlbum);
QString FindFolderCover(TCoverKeyCache& fCache, const QString& fFolder, const QString& fAlbum);

// Gives a source's scaled picture; only called when the picture itself is
// needed (its digest is often known without decoding it).
using TPictureGetter = std::function<TCoverPicture()>;

// Called with the digest of each source that yields a picture, in order, and
// the means to get that picture; returns true to take that digest as the key.
using TCoverAccept = std::function<bool(const QString& fDigest, const TPictureGetter& fPicture)>;

// Tries the three sources in order. Returns the first accepted digest (its
// kind in *fKind when given), or "N/A" (and an empty kind) when none is. The
// digest of a source fCache knows is taken without decoding its picture.
QString ComputeCoverKey(TCoverKeyCache& fCache, const TCoverSources& fSources, const TCoverAccept& fAccept,
                        QString* fKind = nullptr);

// The digest of the first source that yields a picture, without touching the
// cover store; "N/A" when none does. The library refresh compares it with the
// stored key.
QString ComputeResize_ComputeMD5(TCoverKeyCache& fCache, const TCoverSources& fSources,
                                 QString& fGraphicType);

// The key to store with a title: the first picture that is in the cover store
// already or can be stored there now. "N/A" when none.
QString ComputeMD5_Insert(TCoverKeyCache& fCache, const TCoverSources& fSources, TDBCovers& fCovers);

// The sources of a track record read with its cover: the record's cover bytes
// (a GIF or other decodable picture is taken as PNG), its picture file tag,
// the folder of its file and its album tag.
TCoverSources CoverSourcesOf(const TAudioDataRead& fdata);
QString ComputeResize_ComputeMD5(TCoverKeyCache& fCache, const TAudioDataRead& fdata, QString& fGraphicType);
QString ComputeMD5_Insert(TCoverKeyCache& fCache, const TAudioDataRead& fdata, TDBCovers& fCovers);

// The digest of a source's scaled picture as a cache remembers it: a source is
// a digest of the picture's bytes, or a picture file's path and state. The
// entries can be kept from one run of the program to the next.
struct TCoverKeyEntry {
    QString Source;
    QString Digest; // empty: the source gives no picture
    QString Kind;
};

} // namespace quorvel::covers
