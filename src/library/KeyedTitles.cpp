/*
 * Turns a plain column list over TITLES into a block that reads titles by primary key. The SELECT
 * is taken apart by pattern, each column is checked, and the names are used three times: as typed
 * outputs, as selected columns and as INTO targets. Whatever does not fit the pattern gives an
 * empty string, which callers must test for.
 */
#include "KeyedTitles.h"

#include "SearchBuffer.h"

#include <QRegularExpression>

namespace quorvel::library {

QString TitlesByKeySQL(const QString& fSelect) {
    static const QRegularExpression shape(QStringLiteral("^\\s*SELECT\\s+(.+?)\\s+FROM\\s+TITLES\\s+T\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // Only bare column names pass; an expression or an alias would have no TITLES column to take
    // its type from.
    static const QRegularExpression column(QStringLiteral("^T\\.([A-Z][A-Z0-9_]*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(fSelect);
    if (!m.hasMatch())
        return QString();
    // The block's own variables (KeyListBlock) cannot be output names.
    static const QStringList kReserved = {QStringLiteral("KEYS"), QStringLiteral("W"), QStringLiteral("P"),
                                          QStringLiteral("N"), QStringLiteral("K")};
    QStringList names;
    for (const QString& part : m.captured(1).split(QLatin1Char(','))) {
        const QRegularExpressionMatch c = column.match(part.trimmed());
        if (!c.hasMatch())
            return QString();
        const QString name = c.captured(1).toUpper();
        // Names are compared in upper case, so "T.Title, T.TITLE" is refused as a duplicate
        // output.
        if (kReserved.contains(name) || names.contains(name))
            return QString();
        names << name;
    }
    QStringList returns, selected, into;
    for (const QString& name : std::as_const(names)) {
        // For "T.NDX" this yields "NDX TYPE OF COLUMN TITLES.NDX", "T.NDX" and ":NDX".
        returns << name + QStringLiteral(" TYPE OF COLUMN TITLES.") + name;
        selected << QStringLiteral("T.") + name;
        into << QLatin1Char(':') + name;
    }
    return KeyListBlock(returns.join(QStringLiteral(", ")),
                        QStringLiteral("FOR SELECT ") + selected.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM TITLES T WHERE T.NDX = :K INTO ") +
                            into.join(QStringLiteral(", ")) + QStringLiteral(" DO SUSPEND;"));
}

} // namespace quorvel::library
