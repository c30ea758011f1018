/*
 * Converts between the text stored in audio fields and the values of a track record. Two pairs run
 * in opposite directions and must stay in step: the rating functions, and the line functions that
 * swap CR LF for a field separator. The number/count merge rests on the zero test, which decides
 * when a field vanishes. Apart from constant patterns and tables no state is kept, so the
 * functions can be called in any order.
 */
#include "TagText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace quorvel::tagtext {

// The loop falls through for a blank text, so "", "  " and "000" give true, while "0/0" gives
// false because of the slash.
bool IsZeroOrEmpty(const QString& fText) {
    const QString t = fText.trimmed();
    for (QChar c : t)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// Edits the existing text in place so that an unflagged half survives: "3/12" with number "5"
// flagged gives "5/12", and with an empty count flagged it becomes "3/", tidied to "3".
QString MergeNumberCount(const QString& fCurrent, const QString& fNumber, bool fNumberFlagged,
                         const QString& fCount, bool fCountFlagged) {
    QString cur = fCurrent.trimmed();
    // Starting from "0" lets a lone count be appended: count "12" on an empty field gives "0/12".
    if (cur.isEmpty() || cur == QLatin1String("/"))
        cur = QStringLiteral("0");
    const QString number = fNumber.trimmed();
    const QString count = fCount.trimmed();
    if (fCountFlagged) {
        static const QRegularExpression kSlashCount(QStringLiteral(R"(\/\d*)"));
        const QRegularExpressionMatch m = kSlashCount.match(cur);
        if (m.hasMatch())
            cur.replace(m.capturedStart(), m.capturedLength(), QLatin1Char('/') + count);
        else
            cur += QLatin1Char('/') + count;
    }
    if (fNumberFlagged) {
        static const QRegularExpression kNumberSlash(QStringLiteral(R"(\d*\/)"));
        const QRegularExpressionMatch m = kNumberSlash.match(cur);
        if (m.hasMatch())
            cur.replace(m.capturedStart(), m.capturedLength(), number + QLatin1Char('/'));
        else
            cur = number;
    }
    // Tidy the result: "/12" keeps its count as "0/12", "3/" is "3", and no
    // number and no count is no field at all.
    const qsizetype slash = cur.indexOf(QLatin1Char('/'));
    QString num = slash < 0 ? cur : cur.left(slash).trimmed();
    QString cnt = slash < 0 ? QString() : cur.mid(slash + 1).trimmed();
    if (num.isEmpty())
        num = QStringLiteral("0");
    if (IsZeroOrEmpty(num) && IsZeroOrEmpty(cnt))
        return QString();
    return cnt.isEmpty() ? num : num + QLatin1Char('/') + cnt;
}

// The upper bound of each step is the byte PopmFromRating writes for that rating, so a written
// rating reads back unchanged. Change both together. Byte 0 means no rating, byte 1 a rating of
// "0".
QString RatingFromPopm(int fByte) {
    if (fByte <= 0)
        return QString();
    if (fByte == 1)
        return QStringLiteral("0");
    if (fByte <= 51)
        return QStringLiteral("1");
    if (fByte <= 102)
        return QStringLiteral("2");
    if (fByte <= 153)
        return QStringLiteral("3");
    if (fByte <= 204)
        return QStringLiteral("4");
    return QStringLiteral("5");
}

std::optional<int> PopmFromRating(const QString& fRating) {
    const QString r = fRating.trimmed();
    // An empty rating is a valid request and gives byte 0, unlike the nullopt for bad text.
    if (r.isEmpty())
        return 0;
    static const int kBytes[] = {1, 51, 102, 153, 204, 255};
    bool ok = false;
    const int v = r.toInt(&ok);
    if (!ok || v < 0 || v > 5)
        return std::nullopt;
    return kBytes[v];
}

QStringList SplitValues(const QString& fValue, const QString& fSeparator) {
    QStringList out;
    // Splitting at an empty separator would cut the text into single characters, so the whole
    // value is taken as one part.
    const QStringList parts =
        fSeparator.isEmpty() ? QStringList{fValue} : fValue.split(fSeparator, Qt::KeepEmptyParts);
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

QString LinesToSeparated(const QString& fValue, const QString& fSeparator) {
    QString v = fValue;
    v.replace(kCrLf, fSeparator);
    return v;
}

QString SeparatedToLines(const QString& fValue, const QString& fSeparator) {
    // Replacing an empty text would insert a line end around each character.
    if (fSeparator.isEmpty())
        return fValue;
    QString v = fValue;
    v.replace(fSeparator, kCrLf);
    return v;
}

// One word comes back unchanged. With four words, the first is a count of seconds added to 1
// January of the year in the fourth: 31622400 (366 days) with 2004 gives 2005. UTC keeps local
// clock changes out of the sum.
QString YearFromMp4Day(const QString& fDay) {
    const QStringList words = fDay.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 1)
        return words.first();
    if (words.size() != 4)
        return QString();
    bool ok = false;
    int year = words[3].toInt(&ok);
    // An unreadable year falls back to 1900, and unreadable seconds count as 0 below.
    if (!ok)
        year = 1900;
    const qint64 seconds = words[0].toLongLong(&ok);
    const QDateTime start(QDate(year, 1, 1), QTime(0, 0), QTimeZone::utc());
    if (!start.isValid())
        return QString();
    return QString::number(start.addSecs(ok ? seconds : 0).date().year());
}

} // namespace quorvel::tagtext
