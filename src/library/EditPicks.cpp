/*
 * Looks up values the library already holds for a tag. EditPickValues lists the names matching a
 * typed text, through codeTableValues for the three code tables and PickFromLibOther for other
 * tags. OtherNameOfCode takes the code that ValueCode extracts from a value and finds out whether
 * the library knows that code only under a different name.
 */
#include "EditPicks.h"

#include "DBDataset.h"
#include "DBObjectRoot.h"
#include "PickLists.h"

#include <QRegularExpression>

namespace quorvel::library {

namespace {

// The code tables (genres, periods, instruments): their names, read with
// the typed text as a parameter.
QStringList codeTableValues(TDBObjectRoot* fDB, const QString& fTable, const QString& fColumn, QString fText) {
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE NDX <> 0 AND %1 IS NOT NULL").arg(fColumn, fTable);
    fText = fText.toLower();
    // A "*" anywhere switches from a prefix match to a contains match: "so*a" looks for "soa"
    // inside the names, "so" at their start. A lone "*" leaves no text, so no condition is added
    // and the names come unfiltered.
    const bool contains = fText.contains(QLatin1Char('*'));
    fText.remove(QLatin1Char('*'));
    if (!fText.isEmpty())
        sql += contains ? QStringLiteral(" AND POSITION(:T IN LOWER(%1 COLLATE UNICODE_CI_AI)) > 0").arg(fColumn)
                        : QStringLiteral(" AND LOWER(%1 COLLATE UNICODE_CI_AI) STARTING WITH :T").arg(fColumn);
    sql += QStringLiteral(" ORDER BY %1 COLLATE UNICODE_CI_AI").arg(fColumn);
    QStringList out;
    auto ds = fDB->CreateDataset();
    ds->SetSQL(sql);
    // The query has a :T only when there is text to match.
    if (!fText.isEmpty())
        ds->SetParam(QStringLiteral("T"), fText);
    if (ds->Open())
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->Fields(0).AsString();
    return out;
}

} // namespace

QStringList EditPickValues(TDBObjectRoot* fDB, TEnumTags fTag, const QString& fText) {
    if (!fDB)
        return {};
    switch (fTag) {
    case etGenre:
        return codeTableValues(fDB, QStringLiteral("GENRES"), QStringLiteral("GENRE"), fText);
    case etEpoque:
        return codeTableValues(fDB, QStringLiteral("PERIODS"), QStringLiteral("PERIOD"), fText);
    case etInstruments:
        return codeTableValues(fDB, QStringLiteral("INSTRUMENTS"), QStringLiteral("INSTRUMENT"), fText);
    default: {
        QStringList out;
        quorvel::picklists::PickFromLibOther(fDB, fTag, fText, out);
        return out;
    }
    }
}

QString ValueCode(const QString& fValue) {
    // Two-digit groups joined by dots: "(01.02) Jazz" gives "01.02", while "(1) Jazz" gives
    // nothing.
    static const QRegularExpression code(QStringLiteral("^\\s*\\((\\d{2}(?:\\.\\d{2})*)\\)"));
    const QRegularExpressionMatch m = code.match(fValue);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString OtherNameOfCode(TDBObjectRoot* fDB, TEnumTags fTag, const QString& fValue) {
    const QString code = ValueCode(fValue);
    if (!fDB || code.isEmpty())
        return {};
    QString table, column;
    switch (fTag) {
    case etGenre: table = QStringLiteral("GENRES"), column = QStringLiteral("GENRE"); break;
    case etEpoque: table = QStringLiteral("PERIODS"), column = QStringLiteral("PERIOD"); break;
    case etInstruments: table = QStringLiteral("INSTRUMENTS"), column = QStringLiteral("INSTRUMENT"); break;
    default: return {};
    }
    auto ds = fDB->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE NDX <> 0 AND CODE = :C ORDER BY NDX").arg(column, table));
    ds->SetParam(QStringLiteral("C"), code);
    if (!ds->Open())
        return {};
    QString other;
    // An exact match in a later row still ends the search with an empty result, so the loop cannot
    // stop at the first different name. For "(01) Rock" against "(01) Jazz" and "(01) Blues", in
    // key order, the answer is "(01) Jazz".
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString name = ds->Fields(0).AsString().trimmed();
        if (name == fValue.trimmed())
            return {};
        if (other.isEmpty())
            other = name;
    }
    return other;
}

} // namespace quorvel::library
