/*
 * Assembles and runs the SQL shared by the table objects, out of the names a derived constructor
 * puts in TableName, KeyFieldsName, IndexOfField and GeneratorNdxName. Names are joined into the
 * statement text, while values are bound to :VAL or quoted. Look-ups and the row-by-row reports
 * read through one lazily created result set handed out by Scratch(), so one of them has to finish
 * before the next begins. Exec() commits its statement unless told otherwise, and messages leave
 * through callbacks that may be unset.
 */
#include "CustomAudioDBObjects.h"

#include "DBDriver.h"
#include "DBQuery.h"

#include <QDateTime>
#include <QRegularExpression>

TCustomAudioDBObjects::TCustomAudioDBObjects(TDBObjectRoot* fDBobj) : TDBLogicalObjectRoot(fDBobj) {
    KeyFieldsName = QStringLiteral("NDX");
}

TCustomAudioDBObjects::~TCustomAudioDBObjects() = default;

QString TCustomAudioDBObjects::SelectAllNoOrder(const QString& Fprefix) {
    // The prefix doubles as the table alias: with TITLES and AA the text is SELECT AA.* FROM
    // TITLES AA, so later clauses can refer to AA.
    return QStringLiteral("SELECT ") + Fprefix + QStringLiteral(".* FROM ") + TableName + QLatin1Char(' ') +
           Fprefix;
}

QString TCustomAudioDBObjects::SelectAllSQL(const QString& Fprefix) {
    return SelectAllNoOrder(Fprefix) + QStringLiteral(" ORDER BY ") + Fprefix + QLatin1Char('.') +
           IndexOfField;
}

void TCustomAudioDBObjects::SelectAll(const QString& Fprefix) {
    PrepareMasterDataset(SelectAllSQL(Fprefix), false);
}

QString TCustomAudioDBObjects::TitlesTableJoint() {
    return QString();
}

QString TCustomAudioDBObjects::SelectPanelSQL(const QString&) {
    return QString();
}

qint64 TCustomAudioDBObjects::IndexOf(const QString& fValue) {
    // The value travels as a parameter: one prepared statement for every value.
    const QVariant v = FirstValue(QStringLiteral("SELECT ") + KeyFieldsName + QStringLiteral(" FROM ") + TableName +
                                      QStringLiteral(" WHERE ") + IndexOfField + QStringLiteral(" = :VAL"),
                                  QVariant(fValue));
    bool ok = false;
    const qint64 key = v.toLongLong(&ok);
    // No row, a null key and a key that is not a whole number each give -1. Zero is a real key,
    // the one AddEmptyLabel writes, so callers have to test for a negative result.
    return (v.isValid() && !v.isNull() && ok) ? key : -1;
}

qint64 TCustomAudioDBObjects::Insert(const QString& fValue) {
    using quorvel::db::IsPlainIdentifier;
    if (!oDBObj || !IsPlainIdentifier(KeyFieldsName) || !IsPlainIdentifier(GeneratorNdxName))
        return -1;
    // The key is the generator's next value, drawn by the insert itself.
    TDBQuery* q = oDBObj->GetQuery();
    // RETURNING hands back the key this very statement drew, so no second query is needed to learn
    // it.
    if (!q || !oDBObj->EXECQueryWithParameters(
                  q,
                  QStringLiteral("INSERT INTO ") + TableName + QLatin1String(" (") + KeyFieldsName +
                      QLatin1Char(',') + IndexOfField + QStringLiteral(") VALUES (NEXT VALUE FOR ") +
                      GeneratorNdxName + QStringLiteral(", :VAL) RETURNING ") + KeyFieldsName,
                  {QVariant(fValue)}))
        return -1;
    const QVariantList returned = q->OutputValues();
    return returned.isEmpty() || returned.first().isNull() ? -1 : returned.first().toLongLong();
}

void TCustomAudioDBObjects::DeleteStray() {
    // The values no title has. Asked as "no title has it" rather than as an
    // outer join of the titles, which would read every title of every value
    // (a title is read whole, tens of kilobytes of columns): the first one
    // found answers, for the same rows deleted.
    const QString& v = IndexOfField;
    // The value column must have the same name in TITLES. The key-0 label row matches no title
    // unless one holds that exact text, so it is deleted too and AddEmptyLabel has to run
    // afterwards.
    Exec(QStringLiteral("DELETE FROM ") + TableName + QStringLiteral(" AA WHERE NOT EXISTS ") +
         QStringLiteral("(SELECT 1 FROM TITLES T WHERE T.") + v + QStringLiteral(" = AA.") + v +
         QStringLiteral(")"));
}

void TCustomAudioDBObjects::AddEmptyLabel(const QString& fLabel) {
    // Without a MATCHING clause Firebird matches on the primary key, so where NDX is that key a
    // second call replaces the label instead of adding a row. The label None is stored as ( None
    // ).
    Exec(QStringLiteral("UPDATE OR INSERT INTO ") + TableName + QStringLiteral(" (NDX, ") + IndexOfField +
         QStringLiteral(") VALUES (0,") + SQLQuote(QStringLiteral("( ") + fLabel + QStringLiteral(" )")) +
         QLatin1Char(')'));
}

void TCustomAudioDBObjects::foo(const QString&) {}

void TCustomAudioDBObjects::Clear() {
    if (oDBObj)
        oDBObj->EmptyTable(TableName, GeneratorNdxName);
}

void TCustomAudioDBObjects::ClearWithIOFeedBack() {
    // Clear is virtual, so on a TDBTitles this call also reaches the full-text index.
    Clear();
    Log(QStringLiteral("Empty ") + TableName, QStringLiteral("Done"), 2);
}

void TCustomAudioDBObjects::ActiveIndexes(bool fOnOff) {
    if (!oDBObj)
        return;
    QStringList indexes;
    oDBObj->ListIdexes(indexes, TableName, true);
    for (const QString& raw : indexes) {
        // Firebird can pad system names with blanks, which must not reach the statement or the
        // log.
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        oDBObj->ActivateIndex(name, fOnOff, TableName);
        Log(QStringLiteral("Index ") + name,
            fOnOff ? QStringLiteral("Activating ") : QStringLiteral("Deactivating "), fOnOff ? 0 : 1);
    }
}

qint64 TCustomAudioDBObjects::GetNextNDXNumber() {
    if (!oDBObj || GeneratorNdxName.isEmpty())
        return -1;
    // Each call uses up a generator value even if no row is then stored under it, so keys may have
    // gaps.
    return oDBObj->GetNextGenaratorValue(GeneratorNdxName);
}

void TCustomAudioDBObjects::CoreRemoveEOL(const QString& fSQL, QStringList& fOutput) {
    TDBDataset* ds = Scratch();
    if (!ds)
        return;
    // A result set from Scratch() implies that oDBObj is set, so it needs no check of its own
    // here.
    oDBObj->PrepareDataset(ds, fSQL, true);
    if (!ds->Active())
        return;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString text = ds->Fields(0).AsString();
        // A run of line breaks counts as one separator: "Flute\r\n\r\n Oboe " adds "Flute" and
        // "Oboe". Repeated lines are kept, both within a row and across rows.
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            const QString t = line.trimmed();
            if (!t.isEmpty())
                fOutput.append(t);
        }
    }
    ds->Close();
}

void TCustomAudioDBObjects::Close() {
    if (oMasterDataset)
        oMasterDataset->Close();
}

void TCustomAudioDBObjects::CheckMissingMetadata(const QString& fFieldName, const QString& fDesc,
                                                 const quorvel::TStopFlag* fStop) {
    // A comparison with NULL is never true in SQL, hence the separate IS NULL test below. The stop
    // flag is read before each row, and a stop still passes through the final Close.
    TDBDataset* ds = Scratch();
    if (!ds)
        return;
    // fFieldName is a column name chosen by the program, never user text.
    oDBObj->PrepareDataset(ds,
                           QStringLiteral("SELECT  T.FILEDIR, T.FILENAME FROM TITLES T WHERE (T.") +
                               fFieldName + QStringLiteral(" IS NULL) or (T.") + fFieldName +
                               QStringLiteral("='')"),
                           true);
    if (!ds->Active())
        return;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (fStop && fStop->Requested())
            break;
        const QString path =
            ds->Fields(0).AsString().trimmed() + QLatin1Char('/') + ds->Fields(1).AsString().trimmed();
        if (CallBack_ErrLog)
            CallBack_ErrLog({path, QStringLiteral("Field ") + fDesc + QStringLiteral(" is empty"),
                             QStringLiteral("NULL")});
        if (CallBack_Log)
            CallBack_Log({QDateTime::currentDateTime(), path, fDesc + QStringLiteral(" is empty"), 3});
    }
    ds->Close();
}

void TCustomAudioDBObjects::Log(const QString& fMessage, const QString& fStatus, int fLevel) {
    if (CallBack_Log)
        CallBack_Log({QDateTime::currentDateTime(), fMessage, fStatus, fLevel});
}

bool TCustomAudioDBObjects::Exec(const QString& fSQL, bool fCommit) {
    return oDBObj && oDBObj->EXECQuery(fSQL, true, fCommit);
}

QVariant TCustomAudioDBObjects::FirstValue(const QString& fSQL, const QVariant& fValue) {
    TDBDataset* ds = Scratch();
    if (!ds)
        return QVariant();
    // An invalid QVariant means the statement has no parameter. A QVariant made from a null
    // QString is still valid and is bound.
    if (fValue.isValid()) {
        ds->Close();
        ds->SetSQL(fSQL);
        ds->SetParam(QStringLiteral("VAL"), fValue);
        ds->Open();
    } else {
        oDBObj->PrepareDataset(ds, fSQL, true);
    }
    QVariant result;
    if (ds->Active() && ds->First() && !ds->Eof())
        result = ds->Fields(0).AsVariant();
    ds->Close();
    return result;
}

TDBDataset* TCustomAudioDBObjects::Scratch() {
    if (!oDBObj)
        return nullptr;
    // The result set belongs to one connection object, so it is made anew when oDBObj has come to
    // point to another. Assigning the new one destroys the old, so no caller may keep the returned
    // pointer.
    if (!oScratch || oScratch->DBObject() != oDBObj)
        oScratch = oDBObj->CreateDataset();
    return oScratch.get();
}
