/*
 * Builds and runs the query behind the pick list of one tag. A fixed table says where the values
 * of each supported tag are stored; the SQL builder looks the tag up there and adds the typed text
 * as a condition. The runner gets that SQL, appends the rows to the caller's list, and treats an
 * empty statement as a tag without a list.
 */
#include "PickLists.h"

#include "DBObjectRoot.h"

namespace quorvel::picklists {

namespace {

// Distinct is set for the values read from TITLES, where many rows may repeat one; Collate makes
// the search ignore case and accents.
struct TPickDef {
    TEnumTags Tag;
    const char* Table;
    const char* Column;
    bool Distinct;
    bool Collate;
};

const TPickDef kPicks[] = {
    {etArtist, "ARTISTS", "ARTIST", false, true},
    {etAlbumArtists, "ALBUMARTISTS", "ALBUMARTIST", false, true},
    {etGrouping, "GROUPINGS", "GROUPING", false, true},
    {ettech, "TECHS", "TECH", false, true},
    {etcust1, "CUSTS1", "CUST1", false, true},
    {etcust2, "CUSTS2", "CUST2", false, true},
    {etcust3, "CUSTS3", "CUST3", false, true},
    {etPublisher, "TITLES", "PUBLISHER", true, false},
    {etcust4, "TITLES", "CUST4", true, false},
    {etcust5, "TITLES", "CUST5", true, false},
    {etcust6, "TITLES", "CUST6", true, false},
};

// LIKE pattern characters typed by the user match themselves.
QString escapeLike(const QString& fText) {
    QString s = fText;
    // The backslash goes first: done later, it would double the ones added before % and _. So
    // 50%_a becomes 50\%\_a.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    s.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return s;
}

} // namespace

QString PickFromLibOtherSQL(TEnumTags fTag, const QString& fSearchString) {
    const TPickDef* def = nullptr;
    for (const TPickDef& d : kPicks)
        if (d.Tag == fTag)
            def = &d;
    if (!def)
        return QString();
    const QString column = QLatin1String(def->Column);
    QString sql = QStringLiteral("Select ") + (def->Distinct ? QStringLiteral("DISTINCT") : QString()) +
                  QLatin1Char(' ') + column + QStringLiteral(" from ") + QLatin1String(def->Table) +
                  QStringLiteral(" where ") + column + QStringLiteral(" is not null");
    if (!fSearchString.isEmpty()) {
        QString s = fSearchString.toLower();
        QString condition;
        if (s.contains(QLatin1Char('*'))) {
            // An asterisk anywhere switches to a contains search and is then dropped: a*b looks
            // for ab.
            s.remove(QLatin1Char('*'));
            condition = QStringLiteral(" like ") +
                        SQLQuote(QLatin1Char('%') + escapeLike(s) + QLatin1Char('%')) +
                        QStringLiteral(" ESCAPE '\\'");
        } else {
            // STARTING knows no wildcards, so the text is not escaped here.
            condition = QStringLiteral(" starting ") + SQLQuote(s);
        }
        sql += QStringLiteral(" AND LOWER(") + column +
               (def->Collate ? QStringLiteral(" COLLATE UNICODE_CI_AI") : QString()) + QStringLiteral(") ") +
               condition;
    }
    return sql + QStringLiteral(" ORDER BY ") + column + QStringLiteral(" COLLATE UNICODE_CI_AI");
}

int PickFromLibOther(TDBObjectRoot* fDB, TEnumTags fTag, const QString& fSearchString, QStringList& fItems) {
    const QString sql = PickFromLibOtherSQL(fTag, fSearchString);
    if (!fDB || sql.isEmpty())
        return 0;
    auto ds = fDB->CreateDataset();
    fDB->PrepareDataset(ds.get(), sql, true);
    int found = 0;
    if (ds->Active())
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Values are added after what fItems already holds; the list is not cleared.
            fItems << ds->Fields(0).AsString();
            found = 1;
        }
    ds->Close();
    return found;
}

} // namespace quorvel::picklists
