#pragma once
// The ID3v2 frame list the tag mapping window offers for the MP3, WAV and AIF
// fields: each frame identifier ("Tag") with an English and a French
// description ("DescriptionEN", "DescriptionFR"). It is read from
// Mp3FramesDoc.bin beside the program when that file is there and sound;
// otherwise the list built into the program serves.
//
// Mp3FramesDoc.bin, all integers little-endian:
//   8 bytes   "QVFRMDOC"
//   uint16    version (1)
//   uint16    column count C (1 to 16)
//   C times   column name: uint16 byte length (1 to 64), UTF-8 bytes
//   uint32    row count R (at most kMaxFrameDocRows)
//   R times   C values:   uint16 byte length (at most 1024), UTF-8 bytes
// and nothing after. Columns are found by name, without regard to case; the
// columns "Tag", "DescriptionEN" and "DescriptionFR" must be there, others
// are skipped. A tag is 3 or 4 capital letters or digits.
#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvel {

struct TFrameDoc {
    QString Tag;
    QString DescriptionEN;
    QString DescriptionFR;
    bool operator==(const TFrameDoc&) const = default;
};

inline constexpr int kMaxFrameDocRows = 4096;
inline constexpr qint64 kMaxFrameDocFileSize = 4 * 1024 * 1024;

// The standard ID3v2.3 and ID3v2.4 frames the program knows of itself.
QList<TFrameDoc> BuiltInFrameDocs();

// Reads fPath into fDocs; false (fDocs empty) when the file is missing, too
// large, or not of the form above in any byte.
bool ReadFrameDocFile(const QString& fPath, QList<TFrameDoc>& fDocs);
// The bytes of such a file holding fDocs (the three columns).
QByteArray FrameDocFileBytes(const QList<TFrameDoc>& fDocs);

// The frames of fPath, or the built-in ones when it cannot be read.
QList<TFrameDoc> LoadFrameDocs(const QString& fPath);
// The program's own file: Mp3FramesDoc.bin in the program's folder.
QString FrameDocFileName();

} // namespace quorvel
