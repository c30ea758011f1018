/*
 * Quotes text for SQL by doubling the inner quotes and wrapping the result: it's becomes 'it''s'.
 */
#include "DBTypes.h"

QString SQLQuote(const QString& fText) {
    QString s = fText;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString SQLQuoteIdentifier(const QString& fName) {
    QString s = fName;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}
