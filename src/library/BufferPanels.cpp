#include "BufferPanels.h"

#include "DBObjectRoot.h"
#include "CustomAudioDBObjects.h"
#include "DBDataset.h"
#include "FlatLookups.h"
#include "LibLookups.h"

namespace quorvel::library {

QString WithKeyColumns(const QString& fColumnList, const QList<TEnumTags>& fTags) {
    QString columns;
    for (TEnumTags t : fTags)
        if (const QString column = TLibLookups::TitlesKeyColumn(t); !column.isEmpty())
            columns += QStringLiteral(", T.") + column;
    const qsizetype from = fColumnList.indexOf(QStringLiteral(" FROM TITLES T"));
    if (columns.isEmpty() || from < 0)
        return fColumnList;
    return fColumnList.left(from) + columns + fColumnList.mid(from);
}

bool TitleKeysOf(TDBDataset* fTitles, const QList<TEnumTags>& fTags, QHash<int, QSet<qint64>>& fKeys) {
    fKeys.clear();
    if (!fTitles || !fTitles->Active())
        return false;
    QList<int> columns;
    QList<QSet<qint64>*> sets;
    for (TEnumTags t : fTags) {
        const int c = fTitles->FieldIndex(TLibLookups::TitlesKeyColumn(t));
        if (c < 0)
            return false;
        columns << c;
        sets << &fKeys[int(t)];
    }
    for (int r = 0; r < fTitles->RecordCount(); ++r)
        for (int i = 0; i < int(columns.size()); ++i) {
            const QVariant v = fTitles->Value(r, columns[i]);
            if (!v.isNull())
                sets[i]->insert(v.toLongLong());
        }
    return true;
}

bool BufferedLinkKeys(TDBObjectRoot* fDB, TEnumTags fTag, QSet<qint64>& fKeys) {
    fKeys.clear();
    QString link, key;
    if (fTag == etAlbumArtists) {
        link = QStringLiteral("ALBUMARTIST_TITLES");
        key = QStringLiteral("ALBUMARTISTNDX");
    } else if (fTag == etInstruments) {
        link = QStringLiteral("INSTRUMENT_TITLES");
        key = QStringLiteral("INSTRUMENTNDX");
    }
    if (!fDB || link.isEmpty())
        return false;
    // Keys only: no sort of wide text rows (the link rows are those of
    // existing titles).
    auto ds = fDB->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT L.") + key + QStringLiteral(" FROM ") + link +
               QStringLiteral(" L INNER JOIN SBUFFER ON (L.TITLENDX = SBUFFER.TITLESNDX)"));
    if (!ds->Open())
        return false;
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (const QVariant v = ds->Value(r, 0); !v.isNull())
            fKeys.insert(v.toLongLong());
    return true;
}

namespace {
QByteArrayView trimmedBytes(QByteArrayView fText) {
    while (!fText.isEmpty() && fText.back() == ' ')
        fText.chop(1);
    return fText;
}
} // namespace

bool OpenBufferPanel(TDBObjectRoot* fDB, TCustomAudioDBObjects* fLookup, TEnumTags fTag,
                     const QSet<qint64>& fKeys) {
    if (!fDB || !fLookup)
        return false;
    // The panel query's columns and order, over the whole table; the trees
    // (genres, instruments) list the parents of the rows seen too.
    QString sql;
    int ndx = 0;
    int byValue = -1; // the rows kept are put in the order of this text column
    bool tree = false;
    if (fTag == etGenre) {
        sql = QStringLiteral("SELECT GP.NDX, GP.CODE, GP.PARENTCODE, GP.GENREIO FROM GENRES GP ORDER BY 1");
        tree = true;
    } else if (fTag == etInstruments) {
        sql = QStringLiteral(
            "SELECT INP.NDX, INP.CODE, INP.PARENTCODE, INP.INSTRUMENTIO FROM INSTRUMENTS INP ORDER BY 1");
        tree = true;
    } else if (fTag == etAlbumArtists) {
        sql = QStringLiteral("SELECT AAP.ALBUMARTIST, AAP.NDX FROM ALBUMARTISTS AAP");
        ndx = 1;
        byValue = 0;
    } else if (fTag == etEpoque) {
        sql = QStringLiteral("SELECT PP.NDX AS NDX, PP.PERIODIO FROM PERIODS PP ORDER BY PP.PERIOD");
    } else {
        sql = QStringLiteral("SELECT A.NDX AS NDX, A.") + fLookup->IndexOfField + QStringLiteral(" FROM ") +
              fLookup->TableName + QStringLiteral(" A");
        byValue = 1;
    }
    if (!fDB->CheckSQL(sql))
        return false;
    if (!fLookup->MasterDataset())
        fLookup->CreateMasterDataset(nullptr, true);
    fLookup->PrepareMasterDataset(sql, true);
    TDBDataset* ds = fLookup->MasterDataset();
    if (!ds->Active())
        return false;
    if (!tree) {
        ds->KeepRows([&](int fRow) { return fKeys.contains(ds->Value(fRow, ndx).toLongLong()); });
        // Sorting the few rows kept here rather than the whole table in the
        // engine; in the engine's order: NULL first, then the UTF-8 bytes
        // (code points), trailing blanks ignored.
        if (byValue >= 0)
            ds->SortRows([&](int fLeft, int fRight) {
                const bool nullLeft = ds->Value(fLeft, byValue).isNull();
                const bool nullRight = ds->Value(fRight, byValue).isNull();
                if (nullLeft || nullRight)
                    return nullLeft && !nullRight;
                return trimmedBytes(ds->TextBytes(fLeft, byValue)) < trimmedBytes(ds->TextBytes(fRight, byValue));
            });
        return true;
    }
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

} // namespace quorvel::library
