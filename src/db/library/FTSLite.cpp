#include "FTSLite.h"

#include "DBDriver.h"
#include "DBObjectRoot.h"
#include "DBSQLite.h"
#include "DevartLiteDataModule.h"
#include "LogDebug.h"
#include "ServerLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace {

// Limits how much one transaction holds during a bulk fill. Batches already committed stay in the
// index when a later read fails.
constexpr int kCommitEvery = 10000;

const QString kCreateTable =
    QStringLiteral("CREATE VIRTUAL TABLE Lib USING fts4(NDX AS INTEGER,  body, tokenize=unicode61);");
// The title key is the row's docid, so writing a key replaces its row.
const QString kWriteRow =
    QStringLiteral("INSERT OR REPLACE INTO Lib (docid, NDX, BODY) VALUES (:NDX, :NDX, :BODY)");
const QString kDeleteRow = QStringLiteral("DELETE FROM Lib WHERE docid = :NDX");
// The match is tied to BODY because NDX is a column of the full-text table too: a typed 1984
// should find texts with that number, not the title whose key it is.
const QString kSearch = QStringLiteral("SELECT docid FROM Lib WHERE BODY MATCH :MATCH");

// Combining marks count as part of a word, so an accent stored as a separate character does not
// split the word in two.
bool IsWordChar(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

} // namespace

TFTSLite::TFTSLite(TDBObjectRoot* fFirebird, TDevartLiteDataModule* fSQlite)
    : oFIBDBobj(fFirebird), oSQLiteDM(fSQlite) {
    if (oSQLiteDM)
        oSQLiteDM->VacuumOnExit = false;
    if (oFIBDBobj)
        oFIBDas = oFIBDBobj->CreateDataset();
}

// Defined here because the header only declares TDBDataset, and the unique_ptr to it needs the
// complete type when it is destroyed.
TFTSLite::~TFTSLite() = default;

TDBSQLite* TFTSLite::LiteDM() const {
    return oSQLiteDM ? oSQLiteDM->DBobj() : nullptr;
}

bool TFTSLite::IsFTSConnected() const {
    return LiteDM() && LiteDM()->GetConnected();
}

// Only the last extension is replaced: Music.fdb gives Music.db3 and My.Music.fdb gives
// My.Music.db3. A name without an extension just gets .db3 added.
QString TFTSLite::FTSFileNameOf(const QString& fLibraryFile) {
    if (fLibraryFile.isEmpty())
        return {};
    if (quorvel::db::IsServerPath(fLibraryFile))
        return quorvel::ServerLibrarySideFile(fLibraryFile);
    const QFileInfo info(fLibraryFile);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".db3"));
}

// Uses oFIBDBobj without a test, so callers check it first. The name the connection reports comes
// before the configured one.
QString TFTSLite::libraryFileName() const {
    QString name = oFIBDBobj->ConnectedDatabaseName();
    if (name.isEmpty())
        name = oFIBDBobj->DBFileName;
    return name;
}

bool TFTSLite::ConnectFTSDB() {
    if (!oFIBDBobj || !oSQLiteDM || !oFIBDBobj->GetConnected())
        return false;
    oFTSFileName = FTSFileNameOf(libraryFileName());
    if (oFTSFileName.isEmpty())
        return false;
    bool connected;
    if (QFileInfo::exists(oFTSFileName))
        connected = oSQLiteDM->Connect(oFTSFileName);
    else
        connected = oSQLiteDM->CreateDatabaseAndConnect(oFTSFileName);
    // CreateLibTable returns false when it has just made the table, so its result says nothing
    // about success here; the TableExist test below decides.
    if (connected)
        CreateLibTable();
    if (!connected || !LiteDM()->TableExist(QStringLiteral("Lib")))
        return false;
    // The key check reads the index, so it is done once for a file and remembered by name. If it
    // fails, the index still counts as connected and the next ConnectFTSDB tries again.
    if (oKeyedFile != oFTSFileName && keyRowsByTitle())
        oKeyedFile = oFTSFileName;
    return true;
}

bool TFTSLite::keyRowsByTitle() {
    // An index written by other means may hold rows whose docid is not the
    // title key, or several rows of one key: keep the newest row of each key
    // and move it to its key.
    TDBSQLite* lite = LiteDM();
    auto ds = lite->CreateDataset();
    // One query finds both kinds of fault: two rows of the same key cannot both have that key as
    // docid, so duplicates show up here as well.
    ds->SetSQL(QStringLiteral("SELECT 1 FROM Lib WHERE docid <> CAST(NDX AS INTEGER) LIMIT 1"));
    if (!ds->Open())
        return false;
    const bool consistent = ds->IsEmpty();
    ds->Close();
    if (consistent)
        return true;
    quorvel::DebugTrace(QStringLiteral("Full-text index rows keyed again by title: ") + oFTSFileName);
    // The rows move in two steps because a target docid may still be taken. With docid 1 holding
    // key 2 and docid 2 holding key 1, a direct move would collide. The offset is 2 + 1 = 3, so
    // the rows first go to 5 and 4, above everything in use, and then to 2 and 1. Duplicates must
    // be gone before that, or two rows would aim at one docid.
    const QString statements[] = {
        QStringLiteral(
            "DELETE FROM Lib WHERE docid NOT IN (SELECT max(docid) FROM Lib GROUP BY CAST(NDX AS INTEGER))"),
        QStringLiteral(
            "UPDATE Lib SET docid = CAST(NDX AS INTEGER) + (SELECT max(max(docid), max(CAST(NDX AS "
            "INTEGER))) + 1 FROM Lib) WHERE docid <> CAST(NDX AS INTEGER)"),
        QStringLiteral("UPDATE Lib SET docid = CAST(NDX AS INTEGER), NDX = CAST(NDX AS INTEGER) "
                       "WHERE docid <> CAST(NDX AS INTEGER)"),
    };
    TDBQuery* query = oSQLiteDM->GenericQ();
    query->SetAutoCommit(false);
    lite->StartTransaction();
    QString error;
    for (const QString& sql : statements) {
        query->SetSQL(sql);
        if (!query->Execute(&error)) {
            lite->Rollback();
            quorvel::DebugTrace(QStringLiteral("Full-text index not keyed again: ") + error);
            return false;
        }
    }
    return lite->CommitQuery();
}

bool TFTSLite::indexOfLibrary() {
    // The data module may have been switched to another file since (another
    // library's index): reopen this library's index before touching it.
    if (oFIBDBobj && oFIBDBobj->GetConnected() && oSQLiteDM &&
        (!IsFTSConnected() || LiteDM()->DBFileName != FTSFileNameOf(libraryFileName())))
        return ConnectFTSDB();
    return IsFTSConnected();
}

TDBSQLite* TFTSLite::LibraryLite() {
    return indexOfLibrary() ? LiteDM() : nullptr;
}

bool TFTSLite::CreateLibTable() {
    if (!IsFTSConnected())
        return false;
    if (LiteDM()->TableExist(QStringLiteral("Lib")))
        return true;
    ssql = kCreateTable;
    if (!LiteDM()->EXECQuery(ssql, true, true))
        quorvel::DebugTrace(QStringLiteral("Full-text table not created in ") + oFTSFileName);
    return false;
}

bool TFTSLite::ConnectFTSDB_Build(const QString& fSQL) {
    if (!ConnectFTSDB())
        return false;
    auto ds = LiteDM()->CreateDataset();
    ds->SetSQL(QStringLiteral("select ndx from lib limit 1"));
    // An index that cannot be read is treated like an empty one and filled.
    const bool empty = !ds->Open() || ds->IsEmpty();
    ds->Close();
    if (empty)
        InsertReplaceFTSTable(fSQL, false, false);
    return true;
}

bool TFTSLite::InsertReplaceFTSTable(const QString& fSQL, bool fWithEmpty, bool fWithVacuum) {
    if (!oFIBDBobj || !oFIBDBobj->GetConnected() || !ConnectFTSDB())
        return false;
    // This has to come before StartTransaction below, since SQLite refuses VACUUM inside a
    // transaction.
    if (fWithEmpty)
        EmptyLibTable(fWithVacuum);

    QString error;
    TDBSQLite* lite = LiteDM();
    TDBQuery* write = oSQLiteDM->GenericQ();
    write->SetAutoCommit(false);
    write->SetSQL(kWriteRow);
    if (!write->Prepare(&error)) {
        quorvel::DebugTrace(QStringLiteral("Full-text fill: ") + error);
        return false;
    }
    // A whole library is read a few thousand titles at a time, in key order,
    // so that the memory used does not grow with the library. A statement
    // with a condition of its own (a few titles) is read at once.
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    bool inChunks = FillChunkRows > 0 && !fSQL.contains(where);
    // The derived table renames the columns to K and T, so the paging does not depend on the names
    // in fSQL. Each read continues after the last key instead of skipping rows: with chunks of
    // 5000, a library of 12000 titles is read as 5000, 5000 and 2000, and the short last chunk
    // ends the loop. Exactly 10000 titles cost one more read, which finds nothing.
    const QString sql = inChunks ? QStringLiteral("SELECT D.K, D.T FROM (") + fSQL +
                                       QStringLiteral(") D (K, T) WHERE D.K > :LASTKEY ORDER BY D.K ROWS ") +
                                       QString::number(FillChunkRows)
                                 : fSQL;
    oFIBDas->SetSQL(sql);
    lite->StartTransaction();
    int count = 0;
    // Below every key (the parameter takes the key column's type).
    qint64 last = std::numeric_limits<qint32>::min();
    for (;;) {
        if (inChunks)
            oFIBDas->SetParam(QStringLiteral("LASTKEY"), QVariant(last));
        if (!oFIBDas->Open(&error)) {
            // The fallback applies only while nothing has been written. Once rows have gone in,
            // the chunk syntax is known to work and a failure is a real read error.
            if (inChunks && count == 0) {
                // An engine without this syntax reads the whole statement.
                inChunks = false;
                oFIBDas->SetSQL(fSQL);
                continue;
            }
            quorvel::DebugTrace(QStringLiteral("Full-text fill: cannot read the titles: ") + error);
            lite->CommitQuery();
            return false;
        }
        // Counts the rows read, not those written: skipped rows must not make a full chunk look
        // like the last one.
        const int rows = oFIBDas->RecordCount();
        for (oFIBDas->First(); !oFIBDas->Eof(); oFIBDas->Next()) {
            const TDBField key = oFIBDas->Fields(0);
            if (key.IsNull())
                continue;
            // Moved on before the write, so that a title whose write fails is not read again by
            // the next chunk.
            last = key.AsLargeInt();
            write->SetParam(QStringLiteral("NDX"), last);
            write->SetParam(QStringLiteral("BODY"), oFIBDas->Fields(1).AsString().trimmed());
            if (!write->Execute(&error)) {
                quorvel::DebugTrace(
                    QStringLiteral("Full-text fill: title %1 skipped: %2").arg(last).arg(error));
                continue;
            }
            // Only successful writes count. A fill of 25000 titles commits at 10000 and 20000, and
            // the last 5000 are committed after the loop.
            if (++count % kCommitEvery == 0) {
                lite->CommitQuery();
                lite->StartTransaction();
            }
        }
        oFIBDas->Close();
        if (!inChunks || rows < FillChunkRows)
            break;
    }
    lite->CommitQuery();
    return true;
}

bool TFTSLite::InsertReplaceRows(const QList<QPair<qint64, QString>>& fRows) {
    if (fRows.isEmpty())
        return true;
    if (!BeginRows())
        return false;
    for (const auto& [key, text] : fRows)
        WriteRow(key, text);
    return EndRows();
}

bool TFTSLite::BeginRows() {
    if (!indexOfLibrary())
        return false;
    TDBQuery* write = oSQLiteDM->GenericQ();
    write->SetAutoCommit(false);
    write->SetSQL(kWriteRow);
    QString error;
    if (!write->Prepare(&error)) {
        quorvel::DebugTrace(QStringLiteral("Full-text rows: ") + error);
        return false;
    }
    LiteDM()->StartTransaction();
    oRowsOk = true;
    return true;
}

bool TFTSLite::WriteRow(qint64 fNDX, const QString& fTxt) {
    TDBQuery* write = oSQLiteDM->GenericQ();
    write->SetParam(QStringLiteral("NDX"), fNDX);
    write->SetParam(QStringLiteral("BODY"), fTxt.trimmed());
    QString error;
    if (write->Execute(&error))
        return true;
    quorvel::DebugTrace(QStringLiteral("Full-text row %1 not written: %2").arg(fNDX).arg(error));
    oRowsOk = false;
    return false;
}

bool TFTSLite::EndRows() {
    return LiteDM()->CommitQuery() && oRowsOk;
}

bool TFTSLite::InsertReplace(int fNDX, const QString& fTxt) {
    return InsertReplaceRows({{fNDX, fTxt}});
}

bool TFTSLite::Delete(const QList<int>& fNDXs) {
    if (!indexOfLibrary())
        return false;
    if (fNDXs.isEmpty())
        return true;
    TDBSQLite* lite = LiteDM();
    TDBQuery* remove = oSQLiteDM->GenericQ();
    remove->SetAutoCommit(false);
    remove->SetSQL(kDeleteRow);
    lite->StartTransaction();
    QString error;
    for (int key : fNDXs) {
        remove->SetParam(QStringLiteral("NDX"), key);
        if (!remove->Execute(&error)) {
            lite->Rollback();
            quorvel::DebugTrace(QStringLiteral("Full-text rows not removed: ") + error);
            return false;
        }
    }
    return lite->CommitQuery();
}

bool TFTSLite::EmptyLibTable(bool WithVacuum) {
    if (!indexOfLibrary())
        return false;
    LiteDM()->EmptyTable(QStringLiteral("Lib"));
    if (WithVacuum)
        oSQLiteDM->Vacuum();
    // The result comes from looking into the table again, so true means that no row is left.
    auto ds = LiteDM()->CreateDataset();
    ds->SetSQL(QStringLiteral("select ndx from lib limit 1"));
    return ds->Open() && ds->IsEmpty();
}

// The text AC/DC live! becomes the two terms "AC DC*" and "live*": the slash turns into a blank,
// which makes a phrase whose last word is a prefix. A word of punctuation alone gives no term.
// fts4 reads the blanks between terms as AND.
QString TFTSLite::MatchText(const QString& fwords) {
    QStringList terms;
    const QStringList words = fwords.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        QString cleaned;
        bool hasWordChar = false;
        // Goes by code points, so a letter outside the 16-bit range is tested whole and not as two
        // surrogates.
        for (char32_t c : word.toUcs4()) {
            if (IsWordChar(c)) {
                hasWordChar = hasWordChar || QChar::isLetterOrNumber(c);
                cleaned += QString::fromUcs4(&c, 1);
            } else {
                cleaned += QLatin1Char(' ');
            }
        }
        cleaned = cleaned.simplified();
        if (!hasWordChar || cleaned.isEmpty())
            continue;
        terms << QLatin1Char('"') + cleaned + QStringLiteral("*\"");
    }
    return terms.join(QLatin1Char(' '));
}

bool TFTSLite::Search(const QString& fwords, QList<int>& fKeyList) {
    fKeyList.clear();
    oSQL.clear();
    const QString match = MatchText(fwords);
    // The text is tested first, so a search without any letter or digit does not open or switch an
    // index file.
    if (match.isEmpty() || !indexOfLibrary())
        return false;
    auto ds = LiteDM()->CreateDataset();
    ssql = kSearch;
    ds->SetSQL(ssql);
    ds->SetParam(QStringLiteral("MATCH"), match);
    QString error;
    if (!ds->Open(&error)) {
        quorvel::DebugTrace(QStringLiteral("Full-text search failed: ") + error);
        return false;
    }
    // docid is the title key: one row per key.
    fKeyList.reserve(ds->RecordCount());
    for (ds->First(); !ds->Eof(); ds->Next())
        fKeyList << ds->Fields(0).AsInteger();
    ds->Close();
    return !fKeyList.isEmpty();
}
