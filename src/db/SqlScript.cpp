#include "SqlScript.h"

#include <QRegularExpression>

namespace quorvel::db {

namespace {

// A client-side SET command ("SET TERM", "SET SQL DIALECT", "SET NAMES"...),
// as opposed to SQL that starts with SET (there is none in scripts of DDL).
bool isClientSet(const QString& fStatement) {
    static const QRegularExpression re(
        QStringLiteral("^SET\\s+(TERM|SQL\\s+DIALECT|NAMES|AUTODDL|ECHO|BAIL|LIST|STATS|PLAN|COUNT|WARNINGS)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(fStatement).hasMatch();
}

} // namespace

QStringList SplitSqlScript(const QString& fScript) {
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = fScript.size();
    qsizetype i = 0;
    auto flush = [&](const QString& fText) {
        const QString s = fText.trimmed();
        if (s.isEmpty())
            return;
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = setTerm.match(s);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        if (!isClientSet(s))
            out << s;
    };
    while (i < n) {
        const QChar c = fScript.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or name: a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (fScript.at(j) == c) {
                    if (j + 1 < n && fScript.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += fScript.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && fScript.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = fScript.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && fScript.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = fScript.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            continue;
        }
        if (fScript.mid(i, term.size()) == term) {
            // "SET TERM ^ ;" is ended by the terminator in force before it
            // (";" here), which the split below sees as usual.
            flush(current);
            current.clear();
            i += term.size();
            continue;
        }
        current += c;
        ++i;
    }
    flush(current);
    return out;
}

} // namespace quorvel::db
