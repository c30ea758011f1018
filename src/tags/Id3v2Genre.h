#pragma once
// The genre frame (TCON) of ID3v2 tags, kept as stored (internal).
//
// While it parses a tag, TagLib takes every genre text that starts with "(" for
// ID3v1 genre references and drops the part in parentheses: the coded genre
// "(03.01) Classical>Baroque" would read back as " Classical>Baroque", and
// "(03) Classical" as the two values "03" and " Classical". Files parsed with
// GenreFrameFactory() keep the stored texts aside; RestoreGenreFrames() puts
// them back into TCON frames, resolving only real ID3v1 references the way
// TagLib does.
#include <QString>
#include <QStringList>

namespace TagLib::ID3v2 {
class FrameFactory;
class Tag;
} // namespace TagLib::ID3v2

namespace quorvel::id3genre {

// The frame factory to parse ID3v2 tags with (shared, stateless).
TagLib::ID3v2::FrameFactory* GenreFrameFactory();

// Turns the frames GenreFrameFactory() set aside in fTag back into TCON frames
// holding the stored texts (in the form StoredGenres gives, so that saving
// keeps them: a 2.2 tag, saved as 2.4, loses the "((" escape there; several
// texts of a 2.3 tag are joined). Null or a tag parsed by another factory:
// nothing to do.
void RestoreGenreFrames(TagLib::ID3v2::Tag* fTag);

// Replaces the TCON frames of fInto by those of fStored, a copy of the same tag
// parsed with GenreFrameFactory(): for files whose tag TagLib parses with its
// own factory.
void TakeStoredGenres(TagLib::ID3v2::Tag& fStored, TagLib::ID3v2::Tag* fInto);

// The genre values of the stored TCON texts of a tag of major version fVersion
// (texts joined for version 2.3 are split first). Kept as they stand: plain
// texts, the program's coded genres "(NN) Label" and "(NN.NN...) Label", any
// other text in parentheses. Resolved as TagLib does: ID3v1 references "(13)",
// "(13)Pop", "(RX)", "(CR)", "(13)(26)...". In a version 2.3 tag a leading "(("
// stands for "(".
QStringList GenresFromStored(const QStringList& fStored, unsigned int fVersion);

// The texts to store for the genre values fValues into a tag of major version
// fVersion, so that GenresFromStored gives fValues back. Version 2.4 stores
// them as they are. Version 2.3: a value starting with "((" gets the escape
// "(" in front; several values go into one text holding them separated by NUL
// and a byte order mark, which the UTF-16 frame TagLib renders as the usual
// list of strings (TagLib would otherwise keep one text besides the ID3v1
// genre numbers).
QStringList StoredGenres(const QStringList& fValues, unsigned int fVersion);

} // namespace quorvel::id3genre
