#include "BufferPanels.h"

#include "CustomAudioDBObjects.h"
#include "DBDataset.h"
#include "DBDriver.h"
#include "DBObjectRoot.h"
#include "FlatLookups.h"
#include "LibLookups.h"
#include "SearchBuffer.h"

#include <algorithm>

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

namespace {
// The link table of album artists or instruments and its key column; false
// for other tags.
bool linkTableOf(TEnumTags fTag, QString& fLink, QString& fKey) {
    if (fTag == etAlbumArtists) {
        fLink = QStringLiteral("ALBUMARTIST_TITLES");
        fKey = QStringLiteral("ALBUMARTISTNDX");
    } else if (fTag == etInstruments) {
        fLink = QStringLiteral("INSTRUMENT_TITLES");
        fKey = QStringLiteral("INSTRUMENTNDX");
    } else {
        return false;
    }
    return true;
}
} // namespace

QString LinkKeysByKeySQL(TEnumTags fTag) {
    QString link, key;
    if (!linkTableOf(fTag, link, key))
        return QString();
    // Each title's links by the index of their title key; a key met more
    // than once is given more than once.
    return KeyListBlock(QStringLiteral("LINKKEY INTEGER"),
                        QStringLiteral("FOR SELECT L.%1 FROM %2 L WHERE L.TITLENDX = :K INTO :LINKKEY DO SUSPEND;")
                            .arg(key, link));
}

QString BufferedLinkKeysSQL(TEnumTags fTag) {
    QString link, key;
    if (!linkTableOf(fTag, link, key))
        return QString();
    // Keys only: no sort of wide text rows (the link rows are those of
    // existing titles). Each key once: a row fetched costs more than the
    // engine's sort of the few thousand links.
    return QStringLiteral("SELECT DISTINCT L.") + key + QStringLiteral(" FROM ") + link +
           QStringLiteral(" L INNER JOIN SBUFFER ON (L.TITLENDX = SBUFFER.TITLESNDX)");
}

bool BufferedLinkKeys(TDBObjectRoot* fDB, TEnumTags fTag, QSet<qint64>& fKeys) {
    fKeys.clear();
    const QString sql = BufferedLinkKeysSQL(fTag);
    if (!fDB || sql.isEmpty())
        return false;
    auto ds = fDB->CreateDataset();
    ds->SetSQL(sql);
    if (!ds->Open())
        return false;
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (const QVariant v = ds->Value(r, 0); !v.isNull())
            fKeys.insert(v.toLongLong());
    return true;
}

namespace {
// The rows of a flat lookup table with the keys of a key list (KeyListBlock),
// by their primary key.
QString keyedRowsSQL(const QString& fTable, const QString& fColumn) {
    return KeyListBlock(
        QStringLiteral("NDX TYPE OF COLUMN %1.NDX, %2 TYPE OF COLUMN %1.%2").arg(fTable, fColumn),
        QStringLiteral("FOR SELECT A.NDX, A.%2 FROM %1 A WHERE A.NDX = :K INTO :NDX, :%2 DO SUSPEND;")
            .arg(fTable, fColumn));
}

// fKeys as the :KEYS of keyedRowsSQL (fWidth its :W), or a null text when
// reading them one by one would not pay: many keys for the size of the table
// (its key generator tells how many rows it has had), or more than one
// parameter holds.
QByteArray keyedText(TDBObjectRoot* fDB, const TCustomAudioDBObjects* fLookup, const QSet<qint64>& fKeys,
                     int& fWidth) {
    if (fKeys.isEmpty() || fLookup->GeneratorNdxName.isEmpty() ||
        fLookup->KeyFieldsName.compare(QLatin1String("NDX"), Qt::CaseInsensitive))
        return QByteArray();
    auto generator = fDB->CreateDataset();
    generator->SetSQL(QStringLiteral("SELECT GEN_ID(") + fLookup->GeneratorNdxName +
                      QStringLiteral(", 0) FROM RDB$DATABASE"));
    // A key read alone costs about four rows of a whole read.
    if (!generator->Open() || generator->RecordCount() != 1 ||
        qint64(fKeys.size()) * 4 >= generator->Value(0, 0).toLongLong())
        return QByteArray();
    QList<qint64> sorted(fKeys.begin(), fKeys.end());
    std::sort(sorted.begin(), sorted.end());
    const QByteArray text = FixedWidthKeys(sorted, fWidth);
    return text.size() > kKeyListBytes ? QByteArray() : text;
}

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
    QByteArray keys; // the keys read alone, when not null
    int keyWidth = 1;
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
        // A few keys of a big table: those rows alone.
        keys = keyedText(fDB, fLookup, fKeys, keyWidth);
        if (!keys.isNull())
            sql = keyedRowsSQL(fLookup->TableName, fLookup->IndexOfField);
    }
    // No title found, no entry: the panel's columns without reading its table.
    if (fKeys.isEmpty())
        sql = quorvel::db::RewriteSelect(sql, QStringLiteral("1 = 0"), false, QString());
    if (!fDB->CheckSQL(sql))
        return false;
    if (!fLookup->MasterDataset())
        fLookup->CreateMasterDataset(nullptr, true);
    fLookup->PrepareMasterDataset(sql, keys.isNull());
    TDBDataset* ds = fLookup->MasterDataset();
    if (!keys.isNull()) {
        fDB->SetParameter(ds, QStringLiteral("KEYS"), keys);
        fDB->SetParameter(ds, QStringLiteral("W"), keyWidth);
        ds->Open();
    }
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
                return trimmedBytes(ds->TextBytes(fLeft, byValue)) <
                       trimmedBytes(ds->TextBytes(fRight, byValue));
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
