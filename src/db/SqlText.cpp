// Scanning SQL text: named parameters and the clauses of a SELECT.
#include "DBDriver.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quorvel::db {

namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Index just past a literal, quoted identifier or comment starting at i, or
// i when none starts there.
int skipQuoted(const QString& s, int i) {
    // The caller must pass i below the length of s. A result equal to i means that the character
    // is ordinary text, which is how both scanners below test it.
    const int n = int(s.size());
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        int j = i + 1;
        while (j < n) {
            if (s[j] == close) {
                // Only quotes and backticks can be doubled to stand for themselves; a bracketed
                // name ends at its first closing bracket.
                if (close != QLatin1Char(']') && j + 1 < n && s[j + 1] == close) {
                    j += 2; // doubled quote
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unclosed literal takes the rest of the text, so nothing in it is read as a parameter
        // or a clause.
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        const int e = int(s.indexOf(QLatin1Char('\n'), i));
        return e < 0 ? n : e + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        const int e = int(s.indexOf(QStringLiteral("*/"), i + 2));
        return e < 0 ? n : e + 2;
    }
    return i;
}

bool isDDL(const QString& fSQL) {
    static const QRegularExpression re(QStringLiteral("^\\s*(CREATE|ALTER|RECREATE|SET\\s+TERM)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(fSQL).hasMatch();
}

// Whether the word fWord (upper case, may contain one space standing for any
// blank run) starts at i, bounded by non-identifier characters.
int matchWord(const QString& s, int i, const QString& fWord) {
    // Returns the index just past the word, or -1 when it does not match. "ORDER BY" tried at 0 on
    // "ORDER  BY X", with two blanks, gives 9. The checks at both ends keep FROM from matching
    // inside VALID_FROM or FROM_DATE.
    if (i > 0 && isIdentChar(s[i - 1]))
        return -1;
    int j = i;
    const int n = int(s.size());
    for (int k = 0; k < fWord.size(); ++k) {
        if (fWord[k] == QLatin1Char(' ')) {
            if (j >= n || !s[j].isSpace())
                return -1;
            while (j < n && s[j].isSpace())
                ++j;
            continue;
        }
        if (j >= n || s[j].toUpper() != fWord[k])
            return -1;
        ++j;
    }
    if (j < n && isIdentChar(s[j]))
        return -1;
    return j;
}

} // namespace

// Copies the SQL with each ":name" turned into "?". Names holds each distinct name once, in the
// spelling met first, and Slots holds one index into Names per "?". For "A = :x OR B = :X OR C =
// :y" Names is x, y and Slots is 0, 0, 1, so a caller binds by walking Slots in order.
TParsedSQL ParseNamedParameters(const QString& fSQL) {
    TParsedSQL out;
    // Trigger and procedure bodies use ":name" for their own variables, so DDL passes through
    // unchanged and has no parameters.
    if (isDDL(fSQL)) {
        out.Positional = fSQL;
        return out;
    }
    const int n = int(fSQL.size());
    out.Positional.reserve(n);
    // The body of an EXECUTE BLOCK is procedural SQL whose ":name" are its
    // own variables: only the parameter list before its AS takes values.
    static const QRegularExpression block(QStringLiteral("^\\s*EXECUTE\\s+BLOCK\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const bool isBlock = block.match(fSQL).hasMatch();
    int depth = 0;
    int i = 0;
    while (i < n) {
        const int skipped = skipQuoted(fSQL, i);
        // Literals, quoted names and comments are copied whole, so the ":x" in "':x'" stays text.
        if (skipped != i) {
            out.Positional += QStringView(fSQL).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = fSQL[i];
        // The depth tells the AS that opens the body from one inside the parameter list, such as
        // that of CAST(:v AS INTEGER). From the outer AS on, the text is copied as it is and the
        // scan ends.
        if (isBlock) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (depth == 0 && (c == QLatin1Char('A') || c == QLatin1Char('a')) && i + 1 < n &&
                     (fSQL[i + 1] == QLatin1Char('S') || fSQL[i + 1] == QLatin1Char('s')) &&
                     (i == 0 || !isIdentChar(fSQL[i - 1])) && (i + 2 >= n || !isIdentChar(fSQL[i + 2]))) {
                out.Positional += QStringView(fSQL).mid(i);
                break;
            }
        }
        // A name must follow the colon directly and begin with a letter or underscore, so ":1" is
        // left alone. The second colon of "::" does not start a parameter either.
        if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(fSQL[i + 1]) &&
            !(i > 0 && fSQL[i - 1] == QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isIdentChar(fSQL[j]))
                ++j;
            const QString name = fSQL.mid(i + 1, j - i - 1);
            int idx = -1;
            for (int k = 0; k < out.Names.size(); ++k)
                if (out.Names[k].compare(name, Qt::CaseInsensitive) == 0) {
                    idx = k;
                    break;
                }
            // A repeated name reuses its index, so one value serves all its places; the slot is
            // still added, because each "?" needs a binding of its own.
            if (idx < 0) {
                idx = int(out.Names.size());
                out.Names.append(name);
            }
            out.Slots.push_back(idx);
            out.Positional += QLatin1Char('?');
            i = j;
            continue;
        }
        out.Positional += c;
        ++i;
    }
    return out;
}

bool IsServerPath(const QString& fPath) {
    // Not "C:\\path" (one letter) nor an absolute path that holds a colon.
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z0-9_.\\-]{2,}(/[A-Za-z0-9_]+)?:[^:]|(inet|inet4|inet6|xnet|wnet)://)"));
    // The host part needs at least two characters, which keeps drive letters out:
    // "srv:/data/a.fdb" and "srv/3051:a.fdb" are server names, "C:/data/a.fdb" is not.
    return !fPath.startsWith(QLatin1Char('/')) && re.match(fPath).hasMatch();
}

namespace {
// Host (and port) and path of a server name; false for local files.
bool splitServerPath(const QString& fPath, QString& fHost, QString& fPort, QString& fRest) {
    if (!IsServerPath(fPath))
        return false;
    static const QRegularExpression url(QStringLiteral("^[a-z0-9]+://([^/:]+)(?::(\\d+))?/(.*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch u = url.match(fPath);
    if (u.hasMatch()) {
        fHost = u.captured(1);
        fPort = u.captured(2);
        fRest = u.captured(3);
        return true;
    }
    // In the short form the port stands before the colon: "srv/3051:/data/a.fdb" gives srv, 3051
    // and /data/a.fdb.
    const qsizetype colon = fPath.indexOf(QLatin1Char(':'));
    const QString server = fPath.left(colon);
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    fHost = slash < 0 ? server : server.left(slash);
    fPort = slash < 0 ? QString() : server.mid(slash + 1);
    fRest = fPath.mid(colon + 1);
    return true;
}
} // namespace

// Brings a server name to the one form "host/port", so that two spellings can be compared as text:
// "Srv" and "srv/3050" both give "srv/3050". Blank input gives an empty string.
QString NormalServer(const QString& fServer) {
    const QString s = fServer.trimmed();
    if (s.isEmpty())
        return {};
    const qsizetype slash = s.indexOf(QLatin1Char('/'));
    const QString host = (slash < 0 ? s : s.left(slash)).toLower();
    const QString port = slash < 0 ? QString() : s.mid(slash + 1);
    return host + QLatin1Char('/') + (port.isEmpty() ? QStringLiteral("3050") : port);
}

// The server of a database path in NormalServer's form, empty for a local file. "Srv:/data/a.fdb"
// gives "srv/3050".
QString ServerOf(const QString& fPath) {
    QString host, port, rest;
    if (!splitServerPath(fPath, host, port, rest))
        return {};
    return NormalServer(port.isEmpty() ? host : host + QLatin1Char('/') + port);
}

// Empty for a local file, so callers cannot use the result as the path in every case.
QString PathOnServer(const QString& fPath) {
    QString host, port, rest;
    return splitServerPath(fPath, host, port, rest) ? rest : QString();
}

// Accepts 1 to 63 ASCII characters that begin with a letter or underscore. The test against 127 is
// needed because isLetter and isLetterOrNumber also accept letters and digits of other scripts.
bool IsPlainIdentifier(const QString& fName) {
    if (fName.isEmpty() || !isIdentStart(fName[0]) || fName.size() > 63)
        return false;
    for (QChar c : fName)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) || c.unicode() > 127)
            return false;
    return true;
}

// Finds where the clauses of the outer SELECT start; a position below zero means the clause was
// not found. "SELECT A FROM T WHERE B = 1 ORDER BY A" gives Where 16 and OrderBy 28. Text in
// parentheses is passed over, so the clauses of a subquery do not count.
TSelectClauses FindSelectClauses(const QString& fSQL) {
    TSelectClauses r;
    const int n = int(fSQL.size());
    int depth = 0;
    bool seenFrom = false;
    int i = 0;
    while (i < n) {
        const int skipped = skipQuoted(fSQL, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = fSQL[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0) {
            // A semicolon ends the scan. It becomes the tail unless a ROWS, LIMIT or FOR UPDATE
            // before it already did, so rewritten text goes in ahead of it.
            if (c == QLatin1Char(';')) {
                if (r.Tail < 0)
                    r.Tail = i;
                break;
            }
            // Clause words count only after the outer FROM, so a selected column named ROWS is not
            // taken for one. GroupBy also marks HAVING, PLAN and UNION, since a condition has to
            // go in before any of them. Once it is set, Where is no longer looked for, so the
            // WHERE of a second UNION branch is not recorded.
            if (matchWord(fSQL, i, QStringLiteral("FROM")) >= 0)
                seenFrom = true;
            else if (seenFrom && r.Where < 0 && r.GroupBy < 0 && r.OrderBy < 0 &&
                     matchWord(fSQL, i, QStringLiteral("WHERE")) >= 0)
                r.Where = i;
            else if (seenFrom && r.GroupBy < 0 && r.OrderBy < 0 &&
                     (matchWord(fSQL, i, QStringLiteral("GROUP BY")) >= 0 ||
                      matchWord(fSQL, i, QStringLiteral("HAVING")) >= 0 ||
                      matchWord(fSQL, i, QStringLiteral("PLAN")) >= 0 ||
                      matchWord(fSQL, i, QStringLiteral("UNION")) >= 0))
                r.GroupBy = i;
            else if (seenFrom && r.OrderBy < 0 && matchWord(fSQL, i, QStringLiteral("ORDER BY")) >= 0)
                r.OrderBy = i;
            else if (seenFrom && r.Tail < 0 &&
                     (matchWord(fSQL, i, QStringLiteral("ROWS")) >= 0 ||
                      matchWord(fSQL, i, QStringLiteral("LIMIT")) >= 0 ||
                      matchWord(fSQL, i, QStringLiteral("FOR UPDATE")) >= 0))
                r.Tail = i;
        }
        ++i;
    }
    return r;
}

// Cuts the SELECT into body, group part, order part and tail, changes the body and the order, and
// joins them again. An empty condition leaves the WHERE as it is. Without fSetOrder the old order
// stays; with it, an empty fOrderBy removes the ORDER BY.
QString RewriteSelect(const QString& fSQL, const QString& fCondition, bool fSetOrder,
                      const QString& fOrderBy) {
    const TSelectClauses c = FindSelectClauses(fSQL);
    const int n = int(fSQL.size());
    // A missing clause counts as the end of the text, so its part comes out empty. With only an
    // ORDER BY present, groupStart equals orderStart and the group part has no length.
    auto firstOf = [n](std::initializer_list<int> fPositions) {
        int best = n;
        for (int p : fPositions)
            if (p >= 0 && p < best)
                best = p;
        return best;
    };
    // Body up to the end of WHERE (or of FROM...), the group part, the order part, the tail.
    const int groupStart = firstOf({c.GroupBy, c.OrderBy, c.Tail});
    const int orderStart = firstOf({c.OrderBy, c.Tail});
    const int tailStart = firstOf({c.Tail});
    QString body = fSQL.left(groupStart).trimmed();
    const QString group = fSQL.mid(groupStart, orderStart - groupStart).trimmed();
    QString order = fSQL.mid(orderStart, tailStart - orderStart).trimmed();
    const QString tail = fSQL.mid(tailStart).trimmed();

    const QString cond = fCondition.trimmed();
    if (!cond.isEmpty()) {
        if (c.Where >= 0 && c.Where < groupStart) {
            const QString head = fSQL.left(c.Where).trimmed();
            // The 5 is the length of "WHERE". Both conditions are put in parentheses because AND
            // binds tighter than OR: "A = 1 OR B = 2" with "C = 3" becomes "(A = 1 OR B = 2) AND
            // (C = 3)".
            const QString existing = fSQL.mid(c.Where + 5, groupStart - c.Where - 5).trimmed();
            body = head + QStringLiteral(" WHERE (") + existing + QStringLiteral(") AND (") + cond +
                   QLatin1Char(')');
        } else {
            body += QStringLiteral(" WHERE ") + cond;
        }
    }
    if (fSetOrder) {
        QString list = fOrderBy.trimmed();
        // The list may separate its fields with semicolons: "NAME;YEAR" becomes "ORDER BY
        // NAME,YEAR".
        list.replace(QLatin1Char(';'), QLatin1Char(','));
        order = list.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + list;
    }
    QString out = body;
    // Parts are joined with one blank, but a tail that is just the semicolon is attached directly.
    for (const QString& part : {group, order, tail})
        if (!part.isEmpty())
            out += (part == QStringLiteral(";") ? QString() : QStringLiteral(" ")) + part;
    return out;
}

QString OrderByOf(const QString& fSQL) {
    const TSelectClauses c = FindSelectClauses(fSQL);
    if (c.OrderBy < 0)
        return QString();
    const int end = c.Tail >= 0 ? c.Tail : int(fSQL.size());
    // Matched again for the index past the keywords, which depends on the blanks between them.
    // "ORDER BY A DESC ROWS 10" gives "A DESC".
    const int start = matchWord(fSQL, c.OrderBy, QStringLiteral("ORDER BY"));
    return fSQL.mid(start, end - start).trimmed();
}

// A stamp counts milliseconds, with the Julian day number times 86400000 as its day part.
// 176400000 splits into day 2 and 3600000 ms, which is 01:00; a Time field uses only the
// remainder.
QVariant StampToVariant(TDBFieldType fType, qint64 fStamp) {
    const qint64 day = fStamp / 86400000;
    const int ms = int(fStamp % 86400000);
    switch (fType) {
    case TDBFieldType::Date:
        return QDate::fromJulianDay(day);
    case TDBFieldType::Time:
        return QTime::fromMSecsSinceStartOfDay(ms);
    default:
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms));
    }
}

// The reverse of StampToVariant. A date counts as its midnight and a time has day part 0, so 01:00
// gives 3600000.
qint64 VariantToStamp(const QVariant& fValue) {
    switch (fValue.typeId()) {
    case QMetaType::QDate:
        return fValue.toDate().toJulianDay() * 86400000;
    case QMetaType::QTime:
        return fValue.toTime().msecsSinceStartOfDay();
    default: {
        // Date and time are taken as the value shows them, without converting between time zones.
        const QDateTime dt = fValue.toDateTime();
        return dt.date().toJulianDay() * 86400000 + dt.time().msecsSinceStartOfDay();
    }
    }
}

} // namespace quorvel::db
