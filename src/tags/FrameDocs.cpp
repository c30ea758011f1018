/*
 * Turns a small binary table into a list of documented tag identifiers and back, and supplies a
 * fixed list when no usable table is found. LoadFrameDocs drives the reading: ReadFrameDocFile
 * bounds the size and loads the bytes, then parse walks them once, front to back, with a TReader
 * that holds the position and the failure flag. No part of a partly good table reaches the caller,
 * since the rows are handed over only after the last byte has been checked. FrameDocFileBytes
 * writes the same layout under the same limits, so a change on one side needs the matching change
 * on the other.
 */
#include "FrameDocs.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <optional>

namespace quorvel {

namespace {

// Eight characters without a terminating zero, so sizeof kMagic is the exact length for both
// checking and writing.
constexpr char kMagic[8] = {'Q', 'V', 'F', 'R', 'M', 'D', 'O', 'C'};
constexpr quint16 kVersion = 1;
constexpr int kMaxColumns = 16;
// This limit and the next count UTF-8 bytes, not characters. The reader refuses a longer text, the
// writer cuts it.
constexpr int kMaxColumnName = 64;
constexpr int kMaxValue = 1024;

// Reads little-endian integers and length-prefixed UTF-8 texts; every read
// checks that the bytes are there, the first failure sticks.
class TReader {
public:
    explicit TReader(const QByteArray& fData) : oData(fData) {}

    bool Ok() const { return oOk; }
    bool AtEnd() const { return oAt == oData.size(); }

    bool Magic() {
        if (!take(sizeof kMagic))
            return false;
        // take has already moved oAt forward, so the bytes just read lie behind it; UInt and Text
        // rely on the same rule.
        return std::equal(std::begin(kMagic), std::end(kMagic), oData.constData() + oAt - sizeof kMagic) || fail();
    }
    std::optional<quint32> UInt(int fBytes) {
        if (!take(fBytes))
            return std::nullopt;
        // Works from the highest byte down: the bytes 03 01 give 1, then 1 * 256 + 3 = 259. The
        // quint8 cast keeps bytes of 0x80 and above from being sign-extended. fBytes may be at
        // most 4.
        quint32 v = 0;
        for (int i = fBytes - 1; i >= 0; --i)
            v = (v << 8) | quint8(oData[oAt - fBytes + i]);
        return v;
    }
    // A text of at most fMax bytes, valid UTF-8 only.
    std::optional<QString> Text(int fMax) {
        const auto length = UInt(2);
        if (!length || int(*length) > fMax) {
            fail();
            return std::nullopt;
        }
        if (!take(int(*length)))
            return std::nullopt;
        // Stateless makes a sequence cut off at the end of the text an error instead of something
        // kept for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(QByteArrayView(oData.constData() + oAt - *length, qsizetype(*length)));
        if (utf8.hasError()) {
            fail();
            return std::nullopt;
        }
        return text;
    }

private:
    bool take(qsizetype fBytes) {
        // Compares with what is left instead of adding to oAt first, so no sum can overflow and
        // oAt stays within the data.
        if (!oOk || fBytes < 0 || oData.size() - oAt < fBytes)
            return fail();
        oAt += fBytes;
        return true;
    }
    bool fail() {
        oOk = false;
        return false;
    }

    // A reference, not a copy: the byte array must outlive the reader.
    const QByteArray& oData;
    qsizetype oAt = 0;
    bool oOk = true;
};

void putUInt(QByteArray& fOut, quint32 fValue, int fBytes) {
    for (int i = 0; i < fBytes; ++i)
        fOut.append(char((fValue >> (8 * i)) & 0xFF));
}

void putText(QByteArray& fOut, const QString& fText, int fMax) {
    QByteArray bytes = fText.toUtf8();
    // Cut at a character boundary when too long.
    while (bytes.size() > fMax) {
        // With fMax 4, "abcé" has 5 bytes: the chop takes A9, then the lead byte C3 goes too and
        // "abc" stays. Half a character would make the reader refuse the file.
        bytes.chop(1);
        while (!bytes.isEmpty() && (quint8(bytes.back()) & 0xC0) == 0x80)
            bytes.chop(1);
        if (!bytes.isEmpty() && quint8(bytes.back()) >= 0xC0)
            bytes.chop(1);
    }
    putUInt(fOut, quint32(bytes.size()), 2);
    fOut.append(bytes);
}

bool parse(const QByteArray& fData, QList<TFrameDoc>& fDocs) {
    static const QRegularExpression tagForm(QStringLiteral("^[A-Z0-9]{3,4}$"));
    TReader in(fData);
    if (!in.Magic())
        return false;
    const auto version = in.UInt(2);
    const auto columns = in.UInt(2);
    if (!version || *version != kVersion || !columns || *columns < 1 || *columns > kMaxColumns)
        return false;
    // Where each of the three wanted columns is (-1: missing).
    std::array<int, 3> at{-1, -1, -1};
    const char* const wanted[3] = {"Tag", "DescriptionEN", "DescriptionFR"};
    for (int c = 0; c < int(*columns); ++c) {
        const auto name = in.Text(kMaxColumnName);
        if (!name || name->isEmpty())
            return false;
        // The first column of a given name wins; a later one with the same name is skipped like an
        // unknown column.
        for (int w = 0; w < 3; ++w)
            if (at[size_t(w)] < 0 && name->compare(QLatin1String(wanted[w]), Qt::CaseInsensitive) == 0)
                at[size_t(w)] = c;
    }
    if (at[0] < 0 || at[1] < 0 || at[2] < 0)
        return false;
    const auto rows = in.UInt(4);
    if (!rows || *rows > quint32(kMaxFrameDocRows))
        return false;
    QList<TFrameDoc> docs;
    // Reserved only after the row count passed its limit, so a damaged count cannot ask for a huge
    // block.
    docs.reserve(qsizetype(*rows));
    QStringList values(static_cast<qsizetype>(*columns));
    for (quint32 r = 0; r < *rows; ++r) {
        for (int c = 0; c < int(*columns); ++c) {
            // Values of unwanted columns are read as well, because reading is what moves the
            // position on to the next value.
            const auto v = in.Text(kMaxValue);
            if (!v)
                return false;
            values[c] = *v;
        }
        // Trimmed before the test, so " TIT2 " passes as "TIT2". One tag of another form rejects
        // the whole file.
        TFrameDoc d{values[at[0]].trimmed(), values[at[1]], values[at[2]]};
        if (!tagForm.match(d.Tag).hasMatch())
            return false;
        docs << d;
    }
    if (!in.Ok() || !in.AtEnd())
        return false;
    fDocs = docs;
    return true;
}

} // namespace

// QString decodes these literals as UTF-8, so the accented texts need the source saved in that
// encoding.
QList<TFrameDoc> BuiltInFrameDocs() {
    return {
        {"COMM", "Comments", "Commentaires"},
        {"TALB", "Album/Movie/Show title", "Titre de l'album"},
        {"TBPM", "BPM (beats per minute)", "Battements par minute"},
        {"TCOM", "Composer", "Compositeur"},
        {"TCON", "Content type (genre)", "Genre"},
        {"TCOP", "Copyright message", "Copyright"},
        {"TDRC", "Recording time (v2.4)", "Date d'enregistrement (v2.4)"},
        {"TENC", "Encoded by", "Encodé par"},
        {"TEXT", "Lyricist/Text writer", "Parolier"},
        {"TIT1", "Content group description", "Description du groupe"},
        {"TIT2", "Title/songname/content description", "Titre"},
        {"TIT3", "Subtitle/Description refinement", "Sous-titre"},
        {"TKEY", "Initial key", "Tonalité"},
        {"TLAN", "Language(s)", "Langue(s)"},
        {"TMCL", "Musician credits list (v2.4)", "Musiciens (v2.4)"},
        {"TMOO", "Mood (v2.4)", "Humeur (v2.4)"},
        {"TOAL", "Original album/movie/show title", "Titre original de l'album"},
        {"TOPE", "Original artist(s)/performer(s)", "Artiste(s) original(aux)"},
        {"TPE1", "Lead performer(s)/Soloist(s)", "Interprète(s) principal(aux)"},
        {"TPE2", "Band/orchestra/accompaniment", "Orchestre/accompagnement"},
        {"TPE3", "Conductor/performer refinement", "Chef d'orchestre"},
        {"TPE4", "Interpreted, remixed, or otherwise modified by", "Remixé par"},
        {"TPOS", "Part of a set", "Partie d'un ensemble"},
        {"TPUB", "Publisher", "Éditeur"},
        {"TRCK", "Track number/Position in set", "Numéro de piste"},
        {"TSRC", "ISRC (international standard recording code)", "ISRC"},
        {"TSST", "Set subtitle (v2.4)", "Sous-titre de l'ensemble (v2.4)"},
        {"TYER", "Year (v2.3)", "Année (v2.3)"},
        {"TXXX", "User defined text information frame", "Texte défini par l'utilisateur"},
        {"POPM", "Popularimeter", "Popularité"},
        {"WXXX", "User defined URL link frame", "Lien défini par l'utilisateur"},
    };
}

bool ReadFrameDocFile(const QString& fPath, QList<TFrameDoc>& fDocs) {
    fDocs.clear();
    QFile file(fPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFrameDocFileSize)
        return false;
    // Asks for one byte above the limit, so a file that grew after the size test is still noticed.
    const QByteArray data = file.read(kMaxFrameDocFileSize + 1);
    if (data.size() > kMaxFrameDocFileSize)
        return false;
    return parse(data, fDocs);
}

QByteArray FrameDocFileBytes(const QList<TFrameDoc>& fDocs) {
    QByteArray out(kMagic, sizeof kMagic);
    putUInt(out, kVersion, 2);
    putUInt(out, 3, 2);
    for (const char* name : {"Tag", "DescriptionEN", "DescriptionFR"})
        putText(out, QString::fromLatin1(name), kMaxColumnName);
    // Clipped to the same limit as the loop below; a count that differed from the rows written
    // would make the file unreadable.
    putUInt(out, quint32(qMin<qsizetype>(fDocs.size(), kMaxFrameDocRows)), 4);
    for (qsizetype i = 0; i < fDocs.size() && i < kMaxFrameDocRows; ++i)
        for (const QString* v : {&fDocs[i].Tag, &fDocs[i].DescriptionEN, &fDocs[i].DescriptionFR})
            putText(out, *v, kMaxValue);
    return out;
}

QList<TFrameDoc> LoadFrameDocs(const QString& fPath) {
    QList<TFrameDoc> docs;
    // A valid file with no rows also falls back to the built-in list, so the caller does not get
    // an empty one.
    if (ReadFrameDocFile(fPath, docs) && !docs.isEmpty())
        return docs;
    return BuiltInFrameDocs();
}

// applicationDirPath needs the QCoreApplication object to exist already.
QString FrameDocFileName() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Mp3FramesDoc.bin");
}

} // namespace quorvel
