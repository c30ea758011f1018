#include "BufferPanels.h"

#include "DBObjectRoot.h"
#include "FlatLookups.h"
#include "LibLookups.h"

namespace quorvel::library {

bool BufferedTitleKeys(TDBObjectRoot* fDB, const QList<TEnumTags>& fTags, QHash<int, QSet<qint64>>& fKeys) {
    fKeys.clear();
    QStringList columns;
    QList<TEnumTags> tags;
    for (TEnumTags t : fTags) {
        const QString column = TLibLookups::TitlesKeyColumn(t);
        if (!column.isEmpty() && !tags.contains(t)) {
            columns << QStringLiteral("T.") + column;
            tags << t;
        }
    }
    if (!fDB)
        return false;
    if (tags.isEmpty())
        return true;
    auto ds = fDB->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM TITLES T INNER JOIN SBUFFER ON (T.NDX = SBUFFER.TITLESNDX)"));
    if (!ds->Open())
        return false;
    QList<QSet<qint64>*> sets;
    for (TEnumTags t : std::as_const(tags))
        sets << &fKeys[int(t)];
    for (int r = 0; r < ds->RecordCount(); ++r)
        for (int c = 0; c < int(sets.size()); ++c) {
            const QVariant v = ds->Value(r, c);
            if (!v.isNull())
                sets[c]->insert(v.toLongLong());
        }
    return true;
}

bool OpenBufferPanel(TDBObjectRoot* fDB, TDBFlatLookup* fLookup, const QSet<qint64>& fKeys) {
    if (!fDB || !fLookup)
        return false;
    // The panel query's columns and order, over the whole table.
    QString sql;
    const TEnumTags tag = fLookup->Tag();
    if (tag == etGenre)
        sql = QStringLiteral("SELECT GP.NDX, GP.CODE, GP.PARENTCODE, GP.GENREIO FROM GENRES GP ORDER BY 1");
    else if (tag == etEpoque)
        sql = QStringLiteral("SELECT PP.NDX AS NDX, PP.PERIODIO FROM PERIODS PP ORDER BY PP.PERIOD");
    else
        sql = QStringLiteral("SELECT A.NDX AS NDX, A.") + fLookup->IndexOfField + QStringLiteral(" FROM ") +
              fLookup->TableName + QStringLiteral(" A ORDER BY 2");
    if (!fDB->CheckSQL(sql))
        return false;
    if (!fLookup->MasterDataset())
        fLookup->CreateMasterDataset(nullptr, true);
    fLookup->PrepareMasterDataset(sql, true);
    TDBDataset* ds = fLookup->MasterDataset();
    if (!ds->Active())
        return false;
    const int ndx = 0;
    if (tag != etGenre) {
        ds->KeepRows([&](int fRow) { return fKeys.contains(ds->Value(fRow, ndx).toLongLong()); });
        return true;
    }
    // Genres: those of the titles, and the parents of those.
    const int code = 1, parent = 2;
    QSet<QString> parents;
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (fKeys.contains(ds->Value(r, ndx).toLongLong()) && !ds->Value(r, parent).isNull())
            parents.insert(ds->Value(r, parent).toString());
    ds->KeepRows([&](int fRow) {
        return fKeys.contains(ds->Value(fRow, ndx).toLongLong()) ||
               (!ds->Value(fRow, code).isNull() && parents.contains(ds->Value(fRow, code).toString()));
    });
    return true;
}

QString LinkedBufferPanelSQL(TEnumTags fTag) {
    if (fTag == etAlbumArtists)
        return QStringLiteral(
            "SELECT DISTINCT AAP.ALBUMARTIST, AAP.NDX FROM ALBUMARTIST_TITLES AATP INNER JOIN SBUFFER ON "
            "(AATP.TITLENDX = SBUFFER.TITLESNDX) INNER JOIN ALBUMARTISTS AAP ON (AATP.ALBUMARTISTNDX = "
            "AAP.NDX) "
            "ORDER BY 1");
    if (fTag == etInstruments)
        return QStringLiteral(
            "SELECT INP.NDX, INP.CODE, INP.PARENTCODE, INP.INSTRUMENTIO FROM INSTRUMENTS INP INNER JOIN "
            "INSTRUMENT_TITLES INPT ON (INP.NDX = INPT.INSTRUMENTNDX) INNER JOIN SBUFFER ON (INPT.TITLENDX = "
            "SBUFFER.TITLESNDX) UNION SELECT INP2.NDX, INP2.CODE, INP2.PARENTCODE, INP2.INSTRUMENTIO FROM "
            "INSTRUMENTS INP INNER JOIN INSTRUMENT_TITLES INPT ON (INP.NDX = INPT.INSTRUMENTNDX) INNER JOIN "
            "SBUFFER ON (INPT.TITLENDX = SBUFFER.TITLESNDX) INNER JOIN INSTRUMENTS INP2 ON (INP.PARENTCODE = "
            "INP2.CODE) ORDER BY 1");
    return {};
}

} // namespace quorvel::library
