/*
 * Keeps the album artists and their links to titles, and holds the relinking and path-collecting
 * routines that other multi-valued columns share. Much of TAlbumArtists only builds SQL, with the
 * title table under the alias T, so that its conditions and joins fit into larger statements. A
 * full rebuild goes through crosstable::Rebuild. An edit goes through RefreshColumn to Relink,
 * which turns the new text into keys, adds missing values, and then either replaces the titles'
 * links or puts new ones aside for the caller. Artists left without links are removed afterwards,
 * since only then do the old links no longer count.
 */
#include "AlbumArtists.h"

#include "CrossTable.h"
#include "DBTitles.h"

TAlbumArtists::TAlbumArtists(TDBObjectRoot* fDBobj) : TCustomAudioDBObjects(fDBobj) {
    TableName = QStringLiteral("ALBUMARTISTS");
    IndexOfField = QStringLiteral("ALBUMARTIST");
    GeneratorNdxName = QStringLiteral("GEN_ALBUMARTISTS_ID");
}

QString TAlbumArtists::SelectPanelSQL(const QString& fConditions) {
    // Without conditions every artist is listed, including those no title links to; with
    // conditions the inner joins leave those out.
    if (fConditions.trimmed().isEmpty())
        return SelectAllSQL(QStringLiteral("T"));
    // fConditions follows the joins as it stands, so it has to bring its own WHERE and may name T,
    // AATP and AAP. DISTINCT is needed because the joins give one row per link, so an artist with
    // ten titles would otherwise appear ten times.
    return QStringLiteral(
               "SELECT DISTINCT AAP.ALBUMARTIST, AAP.NDX FROM ALBUMARTIST_TITLES AATP INNER JOIN TITLES T "
               "ON (AATP.TITLENDX = T.NDX) INNER JOIN ALBUMARTISTS AAP ON (AATP.ALBUMARTISTNDX = AAP.NDX)") +
           kCRLF + fConditions + QStringLiteral(" ORDER BY 1");
}

QString TAlbumArtists::TitlesTableJoint() {
    return QStringLiteral("INNER JOIN ALBUMARTIST_TITLES AAT ON (T.NDX = AAT.TITLENDX)");
}

// The key is the artist's number as text: " 12 " gives (AAT.ALBUMARTISTNDX=12). Text that is not a
// number gives an empty condition and leaves fuseTableJoin false.
QString TAlbumArtists::TitlesWhereSQL(const QString& fKey, const QString&, bool& fuseTableJoin) {
    fuseTableJoin = false;
    bool ok = false;
    const qint64 key = fKey.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    // The condition names AAT, which exists only when the caller also adds TitlesTableJoint.
    fuseTableJoin = true;
    return QStringLiteral("(AAT.ALBUMARTISTNDX=") + QString::number(key) + QLatin1Char(')');
}

// Puts the keys of titles with a matching artist into SBUFFER. CONTAINING finds the text anywhere
// and ignores case. A title linked to two matching artists is selected twice, because there is one
// row per link.
void TAlbumArtists::foo(const QString& fsearch) {
    Exec(QStringLiteral("INSERT INTO SBUFFER (TITLESNDX) SELECT T.NDX FROM ALBUMARTISTS AA INNER JOIN "
                        "ALBUMARTIST_TITLES AAT ON (AA.NDX = AAT.ALBUMARTISTNDX) INNER JOIN TITLES T ON "
                        "(AAT.TITLENDX = T.NDX) WHERE (AA.ALBUMARTIST CONTAINING ") +
         SQLQuote(fsearch) + QStringLiteral(");"));
}

// The outer join keeps artists without links and leaves their TT columns null, which is what the
// WHERE picks out.
void TAlbumArtists::DeleteStray() {
    Exec(QStringLiteral(
        "DELETE FROM  ALBUMARTISTS AB WHERE AB.NDX in (SELECT AA.NDX FROM ALBUMARTISTS AA LEFT "
        "OUTER JOIN ALBUMARTIST_TITLES TT ON (AA.NDX = TT.ALBUMARTISTNDX) WHERE TT.ALBUMARTISTNDX "
        "IS NULL)"));
}

// The table, column and generator names come from the fields set in the constructor, so a change
// there reaches the rebuild as well.
bool TAlbumArtists::FillData2(TDBTitles& fTitles, const QString& fSeparators,
                              const QList<QPair<qint64, QString>>* fValues) {
    quorvel::crosstable::TCrossTableDef def;
    def.Caption = QStringLiteral("Album artists");
    def.Table = TableName;
    def.ValueColumn = IndexOfField;
    def.Generator = GeneratorNdxName;
    def.LinkTable = QStringLiteral("ALBUMARTIST_TITLES");
    def.LinkKey = QStringLiteral("ALBUMARTISTNDX");
    def.SelectSQL = fTitles.SelectAlbumArtists();
    def.Values = fValues;
    return quorvel::crosstable::Rebuild(oDBObj, DM_MEM, def, fSeparators, CallBack_Progress);
}

void TAlbumArtists::RefreshColumn(const QString& fNewValue, const QList<qint64>& fRecordNDXs,
                                  bool fDeleteStray, bool fNewTitles, QHash<QString, qint64>* fKnownKeys,
                                  QList<qint64>* fPendingLinks) {
    quorvel::crosstable::TRelinkDef def{TableName, IndexOfField, QStringLiteral("ALBUMARTIST_TITLES"),
                                        QStringLiteral("ALBUMARTISTNDX"), QString()};
    quorvel::crosstable::Relink(
        oDBObj, def, fNewValue, fRecordNDXs,
        [this](qint64 fKey, const QString& fValue) {
            // The result tells Relink whether the row exists; after a failure it makes no link to
            // this key.
            return Exec(QStringLiteral("INSERT INTO ALBUMARTISTS(NDX, ALBUMARTIST) VALUES (") +
                        QString::number(fKey) + QLatin1Char(',') + SQLQuote(fValue) + QLatin1Char(')'));
        },
        fNewTitles, fKnownKeys, fPendingLinks);
    // This must follow Relink, which drops the old links. Links put into fPendingLinks are not in
    // the link table yet, so their artists would count as stray: pass fDeleteStray as false while
    // links are pending.
    if (fDeleteStray)
        DeleteStray();
}

void TAlbumArtists::Scan(const std::function<void(qint64, const QString&)>& fCallBack) {
    TDBDataset* ds = Scratch();
    if (!ds || !fCallBack)
        return;
    oDBObj->PrepareDataset(ds, SelectAllSQL(QStringLiteral("AA")), true);
    if (!ds->Active())
        return;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        fCallBack(ds->FieldByName(QStringLiteral("NDX")).AsLargeInt(),
                  ds->FieldByName(QStringLiteral("ALBUMARTIST")).AsString());
    }
    ds->Close();
}

// The statement selects folder and name in this order, as CollectPaths expects when its flag is
// true. DISTINCT keeps a file that several titles share from being listed more than once.
void TAlbumArtists::FindFilesFromCode(qint64 fKey, QStringList& fFileList) {
    quorvel::crosstable::CollectPaths(
        oDBObj,
        QStringLiteral(
            "SELECT DISTINCT T.FILEDIR,T.FILENAME FROM ALBUMARTIST_TITLES AA INNER JOIN TITLES T ON "
            "(AA.TITLENDX = T.NDX) WHERE AA.ALBUMARTISTNDX = ") +
            QString::number(fKey),
        true, fFileList);
}

void TAlbumArtists::FindDirectoriesFromCode(qint64 fKey, QStringList& fDirList) {
    quorvel::crosstable::CollectPaths(
        oDBObj,
        QStringLiteral(
            "SELECT DISTINCT T.FILEDIR FROM ALBUMARTIST_TITLES AA INNER JOIN TITLES T ON (AA.TITLENDX = "
            "T.NDX) WHERE AA.ALBUMARTISTNDX = ") +
            QString::number(fKey),
        false, fDirList);
}

TAlbumArtistsTitles::TAlbumArtistsTitles(TDBObjectRoot* fDBobj) : TCustomAudioDBObjects(fDBobj) {
    TableName = QStringLiteral("ALBUMARTIST_TITLES");
    KeyFieldsName = QStringLiteral("ALBUMARTISTNDX;TITLENDX");
}

// The link table offers no filter on titles, so the condition is empty and no join is asked for.
QString TAlbumArtistsTitles::TitlesWhereSQL(const QString&, const QString&, bool& fuseTableJoin) {
    fuseTableJoin = false;
    return QString();
}

namespace quorvel::crosstable {

// Works in two steps: first every value of fNewValue gets a key, then each key is linked to each
// title. With values of keys 3 and 4 and the titles 10 and 11, the links are (3,10), (3,11),
// (4,10) and (4,11).
void Relink(TDBObjectRoot* fDB, const TRelinkDef& fDef, const QString& fNewValue,
            const QList<qint64>& fRecordNDXs, const std::function<bool(qint64, const QString&)>& fInsertValue,
            bool fNewTitles, QHash<QString, qint64>* fKnownKeys, QList<qint64>* fPendingLinks) {
    if (!fDB)
        return;
    // Values travel as parameters: the statements are the same for every title
    // (a scan keeps them prepared).
    auto ds = fDB->CreateDataset();
    // Returns the first field of the first row, or an invalid QVariant when there is no row. VAL
    // is bound only when a value is passed, since the MAX statement has no such parameter.
    auto first = [&](const QString& fSQL, const QVariant& fValue = QVariant()) -> QVariant {
        ds->SetSQL(fSQL);
        if (fValue.isValid())
            ds->SetParam(QStringLiteral("VAL"), fValue);
        ds->Open();
        QVariant v;
        if (ds->Active() && ds->First() && !ds->Eof())
            v = ds->Fields(0).AsVariant();
        ds->Close();
        return v;
    };
    // The same splitting as the rebuild, so that an edit and a rebuild agree.
    const QStringList values = SplitMultiValue(fNewValue, fDef.Separators);
    QList<qint64> keys;
    for (const QString& value : values) {
        // Values met earlier in this run (while none is removed) need no look-up.
        if (fKnownKeys) {
            auto known = fKnownKeys->constFind(value);
            if (known != fKnownKeys->constEnd()) {
                keys << *known;
                continue;
            }
        }
        const QVariant found =
            first(QStringLiteral("SELECT NDX FROM ") + fDef.Table + QStringLiteral(" WHERE ") +
                      fDef.ValueColumn + QStringLiteral(" = :VAL"),
                  QVariant(value));
        // Remembered as well, so that the next title with this value skips the query.
        if (found.isValid() && !found.isNull()) {
            keys << found.toLongLong();
            if (fKnownKeys)
                fKnownKeys->insert(value, keys.last());
            continue;
        }
        const QVariant max = first(QStringLiteral("select MAX(NDX) FROM ") + fDef.Table);
        // An empty table gives a null MAX and so key 1; with 41 as the highest key the new one is
        // 42. MAX is read anew for each missing value, so a second new value in the same call sees
        // the row just inserted.
        const qint64 key = (max.isValid() && !max.isNull() ? max.toLongLong() : 0) + 1;
        // When the insert fails the value is left out of both lists, so no link points to a row
        // that does not exist.
        if (fInsertValue(key, value)) {
            keys << key;
            if (fKnownKeys)
                fKnownKeys->insert(value, key);
        }
    }
    if (fPendingLinks) {
        if (fNewTitles) {
            // The list is flat, key and title in turn: keys 3 and 4 with title 10 append 3, 10, 4,
            // 10. Readers have to take it in pairs.
            for (qint64 key : keys)
                for (qint64 title : fRecordNDXs)
                    *fPendingLinks << key << title;
            return;
        }
        // Links kept for later are written before any is dropped.
        InsertLinks(fDB, fDef.LinkTable, fDef.LinkKey, *fPendingLinks);
        // Emptied because these links are now written; a later flush by the caller would insert
        // them a second time.
        fPendingLinks->clear();
    }
    auto q = fDB->CreateQuery(nullptr, false);
    const QString drop =
        QStringLiteral("DELETE FROM ") + fDef.LinkTable + QStringLiteral(" WHERE TITLENDX = :TITLENDX");
    const QString link = QStringLiteral("INSERT INTO ") + fDef.LinkTable + QStringLiteral(" (") +
                         fDef.LinkKey + QStringLiteral(", TITLENDX) VALUES (:KEYNDX, :TITLENDX)");
    // New titles have no links to drop.
    if (!fNewTitles) {
        // Runs even when no key was found, so an empty new value leaves the titles without links.
        for (qint64 title : fRecordNDXs) {
            q->SetSQL(drop);
            q->SetParam(QStringLiteral("TITLENDX"), QVariant(title));
            q->Execute();
        }
        fDB->CommitQuery();
    }
    if (!keys.isEmpty() && !fRecordNDXs.isEmpty()) {
        for (qint64 key : keys)
            for (qint64 title : fRecordNDXs) {
                q->SetSQL(link);
                q->SetParam(QStringLiteral("KEYNDX"), QVariant(key));
                q->SetParam(QStringLiteral("TITLENDX"), QVariant(title));
                q->Execute();
            }
        fDB->CommitQuery();
    }
}

// Appends to fList and keeps what is already there. fSQL must select the folder first and, when
// fWithName is set, the file name second.
void CollectPaths(TDBObjectRoot* fDB, const QString& fSQL, bool fWithName, QStringList& fList) {
    if (!fDB)
        return;
    auto ds = fDB->CreateDataset();
    fDB->PrepareDataset(ds.get(), fSQL, true);
    if (!ds->Active())
        return;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QString p = ds->Fields(0).AsString().trimmed();
        if (fWithName)
            p += QLatin1Char('/') + ds->Fields(1).AsString().trimmed();
        // A row with neither folder nor name becomes "/" and is left out. A folder "a/b" with an
        // empty name becomes "a/b/" and stays.
        if (!p.trimmed().isEmpty() && p != QStringLiteral("/"))
            fList << p;
    }
    ds->Close();
}

} // namespace quorvel::crosstable
