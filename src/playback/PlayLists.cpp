/*
 * Turns the queue table into XML playlist text and back. Saving takes two calls in order:
 * GetPlayList fills BufferList and oCurrentPlayTrack from the table, then WritePLayList writes
 * whatever those two hold. SetPlayList goes the other way and appends rows straight to the table;
 * it overwrites oCurrentPlayTrack but leaves BufferList alone. The attribute names written by
 * AttributesOf are the ones SetPlayList matches, so a new field needs a line in both.
 */
#include "PlayLists.h"

#include "FFmpegInput.h"
#include "XMLIO.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace {
void addAttr(QString& fText, const char* fName, const QString& fValue) {
    // A blank value writes no attribute at all, so on loading the field is simply never assigned.
    if (fValue.trimmed().isEmpty())
        return;
    // The trailing blank separates this attribute from the next one.
    fText += QString::fromLatin1(fName) + QStringLiteral("=\"") + TXMLIO::EncodeSpecialChar(fValue, true) +
             QStringLiteral("\" ");
}
// A path the program must never open from a playlist: a URL, or an existing
// file that is not a regular one (reading a FIFO or a device can block).
bool notALocalFile(const QString& fPath) {
    // An empty path passes, so a row without "src" still loads and an empty image path needs no
    // clearing.
    if (fPath.isEmpty())
        return false;
    if (quorvel::LooksLikeUrl(fPath))
        return true;
    const QFileInfo fi(fPath);
    // A file that does not exist also passes: its row stays in the list although it cannot be
    // played at the moment.
    return fi.exists() && !fi.isFile();
}
int toIntOrZero(const QString& fText) {
    bool ok = false;
    const int v = fText.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

QString TSmilPlayLists::DurationText(double fDays) {
    // Rounds to whole seconds, as a fraction of a day is seldom exact: 0.0025 gives 216 s,
    // "00:03:36". Hours are not wrapped at 24, so 1.5 days gives "36:00:00".
    const long long secs = std::llround(fDays * 86400.0);
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

bool TSmilPlayLists::ParseDurationText(const QString& fText, double& fDays) {
    const QStringList p = fText.split(QLatin1Char(':'));
    if (p.size() != 3)
        return false;
    bool okH = false, okM = false, okS = false;
    const long long h = p[0].trimmed().toLongLong(&okH);
    const long long m = p[1].trimmed().toLongLong(&okM);
    // Only the first two characters of the seconds count, so the fraction in "00:03:07.5" is
    // dropped and 187 s remain.
    const long long s = p[2].left(2).trimmed().toLongLong(&okS);
    // On failure fDays keeps its former value, which lets SetPlayList ignore the result.
    if (!okH || !okM || !okS || h < 0 || m < 0 || s < 0 || s > 59)
        return false;
    // "00:75:10" is read as 4510 s, which DurationText writes back as "01:15:10".
    fDays = double(h * 3600 + m * 60 + s) / 86400.0; // minutes past 59 carry into the hours
    return true;
}

int TSmilPlayLists::ParseCurrentTrack(const QString& fText) {
    const QString t = fText.trimmed();
    if (t.isEmpty() || t == QLatin1String("-1"))
        return -1;
    // Six digits at most always fit an int. "1234567" gives 123456, and text without a digit gives
    // 1.
    static const QRegularExpression digits(QStringLiteral("\\d{1,6}"));
    const QRegularExpressionMatch m = digits.match(t);
    return m.hasMatch() ? m.captured(0).toInt() : 1;
}

QString TSmilPlayLists::AttributesOf(const TPlayerRow& r) {
    QString a;
    addAttr(a, "src", r.FilePath);
    addAttr(a, "img", r.ImageFilePath);
    addAttr(a, "album", r.Album);
    addAttr(a, "artist", r.Artist);
    // Numbers are written even when they are 0, since "0" is not blank; the same holds for
    // duration and sample rate.
    addAttr(a, "track", QString::number(r.TrackNumber));
    addAttr(a, "title", r.Title);
    addAttr(a, "composer", r.Composer);
    addAttr(a, "composition", r.Composition);
    addAttr(a, "interpreters", r.Interpreters);
    addAttr(a, "rating", r.Rating);
    addAttr(a, "duration", DurationText(r.Duration));
    addAttr(a, "samplerate", QString::number(r.Samplerate));
    addAttr(a, "md5", r.MD5);
    return a;
}

void TSmilPlayLists::GetPlayList(const TPlayerTable& fTable, bool fFindTrack) {
    BufferList.clear();
    // The buffer follows the active order, so a sorted queue is saved as sorted and gets its new
    // positions in that order when loaded.
    for (int recNo : fTable.Order()) {
        const QString a = AttributesOf(*fTable.Find(recNo));
        if (!a.trimmed().isEmpty())
            BufferList << a;
    }
    // Without fFindTrack the text is "0", which ParseCurrentTrack returns as 0 and not as -1.
    oCurrentPlayTrack = QString::number(fFindTrack ? fTable.CursorOrdinal() : 0);
}

bool TSmilPlayLists::WritePLayList(const QString& fFileName) const {
    const QString crlf = QStringLiteral("\r\n");
    QString text = TXMLIO::FileHeader(QStringLiteral("utf-8")) + crlf;
    text += TXMLIO::OpenBlock(QStringLiteral("smil")) + crlf;
    text += TXMLIO::OpenBlock(QStringLiteral("track")) + crlf + oCurrentPlayTrack + crlf +
            TXMLIO::CloseBlock(QStringLiteral("track")) + crlf;
    text +=
        TXMLIO::OpenBlock(QStringLiteral("body")) + crlf + TXMLIO::OpenBlock(QStringLiteral("seq")) + crlf;
    for (const QString& a : BufferList)
        text += QStringLiteral("<audio ") + a + QStringLiteral("/>") + crlf;
    text +=
        TXMLIO::CloseBlock(QStringLiteral("seq")) + crlf + TXMLIO::CloseBlock(QStringLiteral("body")) + crlf;
    text += TXMLIO::CloseBlock(QStringLiteral("smil")) + crlf;
    if (!QDir().mkpath(QFileInfo(fFileName).absolutePath()))
        return false;
    // Every return before commit() drops the temporary file and leaves an existing playlist as it
    // was.
    QSaveFile f(fFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

int TSmilPlayLists::SetPlayList(const QString& fFileName, TPlayerTable& fTable, int& fCurrentTrack) {
    // Set before reading, so the caller gets -1 when the file cannot be loaded.
    fCurrentTrack = -1;
    LastError.clear();
    TXMLIO xml;
    xml.SetFilename(fFileName);
    if (!xml.Loaded()) {
        LastError = xml.LastError();
        return 0;
    }
    const QList<QDomElement> track = xml.Match(QStringLiteral("track"));
    oCurrentPlayTrack = track.isEmpty() ? QString() : track.first().text().trimmed();
    fCurrentTrack = ParseCurrentTrack(oCurrentPlayTrack);
    int count = 0;
    int position = fTable.MaxIPosition();
    for (const QDomElement& e : xml.Match(QStringLiteral("body//seq//audio"))) {
        // Checked before Append, so that a skipped element leaves no empty row behind and uses up
        // no position.
        if (notALocalFile(TXMLIO::DecodeSpecialChar(e.attribute(QStringLiteral("src")), false)))
            continue;
        TPlayerRow& r = fTable.Append();
        const QDomNamedNodeMap attrs = e.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            const QString name = a.name();
            const QString v = TXMLIO::DecodeSpecialChar(a.value(), name == QLatin1String("interpreters"));
            // Names are matched exactly, case included, and an unknown attribute is ignored.
            if (name == QLatin1String("src"))
                r.FilePath = v;
            else if (name == QLatin1String("img"))
                r.ImageFilePath = v;
            else if (name == QLatin1String("album"))
                r.Album = v;
            else if (name == QLatin1String("artist"))
                r.Artist = v;
            else if (name == QLatin1String("title"))
                r.Title = v;
            else if (name == QLatin1String("composer"))
                r.Composer = v;
            else if (name == QLatin1String("composition"))
                r.Composition = v;
            else if (name == QLatin1String("rating"))
                r.Rating = v;
            else if (name == QLatin1String("interpreters"))
                r.Interpreters = v;
            else if (name == QLatin1String("track"))
                r.TrackNumber = toIntOrZero(v);
            else if (name == QLatin1String("samplerate"))
                r.Samplerate = toIntOrZero(v);
            else if (name == QLatin1String("duration"))
                ParseDurationText(v, r.Duration);
            else if (name == QLatin1String("md5") && !v.isEmpty())
                r.MD5 = v;
        }
        // The backslash is a legal character in file names here, so a path that exists as written
        // is kept.
        if (r.FilePath.contains(QLatin1Char('\\')) && !QFileInfo::exists(r.FilePath)) {
            // Written on Windows: the same path with forward slashes, when that one exists.
            const QString slashed = QString(r.FilePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (QFileInfo::exists(slashed))
                r.FilePath = slashed;
        }
        if (notALocalFile(r.ImageFilePath))
            r.ImageFilePath.clear();
        // Keys above every key already in the queue.
        r.IPosition = ++position;
        ++count;
    }
    return count;
}
