/*
 * Keeps a sequence in the library that a trigger on TITLES moves when rows are added or deleted,
 * or when their key or file path changes. One function makes or mends the pair, one reads the
 * value, one looks for other writers whose changes may still be uncommitted. A session variable,
 * read by the trigger, lets a session's own inserts and deletes pass without moving the sequence.
 */
#include "TitlesChanges.h"

#include "DBObjectRoot.h"
#include "LogDebug.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace quorvel::titleschanges {

namespace {

const QString kTrigger = QStringLiteral("TITLES_FILE_CHANGES");

// A length compared besides the text: the engine's comparison ignores
// trailing blanks, file names do not.
const QString kTriggerSQL = QStringLiteral(
    "CREATE OR ALTER TRIGGER TITLES_FILE_CHANGES FOR TITLES ACTIVE AFTER INSERT OR UPDATE OR DELETE "
    "POSITION 32000 AS DECLARE VARIABLE N BIGINT; BEGIN "
    "IF (((INSERTING OR DELETING) AND RDB$GET_CONTEXT('USER_SESSION', 'QUORVEL_STATES_KEPT') IS NULL) "
    "OR (UPDATING AND (NEW.NDX IS DISTINCT FROM OLD.NDX OR NEW.FILEDIR IS DISTINCT FROM OLD.FILEDIR "
    "OR NEW.FILENAME IS DISTINCT FROM OLD.FILENAME "
    "OR CHAR_LENGTH(NEW.FILEDIR) IS DISTINCT FROM CHAR_LENGTH(OLD.FILEDIR) "
    "OR CHAR_LENGTH(NEW.FILENAME) IS DISTINCT FROM CHAR_LENGTH(OLD.FILENAME)))) THEN "
    "N = GEN_ID(GEN_TITLES_CHANGES, 1); END");

// No value stands for a query that fails, gives no row or gives NULL, which keeps it apart from a
// real 0.
std::optional<qint64> firstNumber(TDBObjectRoot& fDB, const QString& fSQL) {
    auto ds = fDB.CreateDataset();
    ds->SetSQL(fSQL);
    if (!ds->Open() || ds->RecordCount() < 1)
        return std::nullopt;
    const QVariant v = ds->Value(0, 0);
    ds->Close();
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

} // namespace

bool EnsureCounter(TDBObjectRoot& fDB) {
    // One number holds both answers: 2 for the sequence plus 1 for an active trigger. So 3 means
    // all is there, and 2 that the trigger is missing or switched off.
    const std::optional<qint64> state = firstNumber(
        fDB, QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = "
                            "'GEN_TITLES_CHANGES') * 2 + (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE "
                            "RDB$TRIGGER_NAME = 'TITLES_FILE_CHANGES' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0) "
                            "FROM RDB$DATABASE"));
    if (!state)
        return false;
    if (*state == 3)
        return true;
    if (!(*state & 2) && !fDB.EXECQuery(QStringLiteral("CREATE SEQUENCE GEN_TITLES_CHANGES"), true, true))
        return false;
    // Whatever was kept against the old value no longer holds.
    const qint64 start = qint64(QRandomGenerator::system()->generate64() >> 2);
    // Also done when only the trigger was gone, since changes made meanwhile were not counted.
    if (!fDB.EXECQuery(QStringLiteral("ALTER SEQUENCE GEN_TITLES_CHANGES RESTART WITH %1").arg(start), true,
                       true) ||
        !fDB.EXECQuery(kTriggerSQL, true, true)) {
        quorvel::DebugTrace(QStringLiteral("The titles' change counter cannot be made"));
        return false;
    }
    return true;
}

std::optional<qint64> Counter(TDBObjectRoot& fDB) {
    // A step of 0 reads the sequence without moving it.
    return firstNumber(fDB, QStringLiteral("SELECT GEN_ID(GEN_TITLES_CHANGES, 0) FROM RDB$DATABASE"));
}

bool OtherWritersActive(TDBObjectRoot& fDB) {
    // This program's own other connections (the scan lock) are not counted:
    // embedded, they run in this process; through a server, they give its
    // process number.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // COALESCE matters for another program running embedded, which has no remote process: a NULL
    // there would make the whole NOT condition unknown and leave its transaction out of the count.
    const std::optional<qint64> n = firstNumber(
        fDB,
        QStringLiteral(
            "SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON "
            "A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID WHERE T.MON$ATTACHMENT_ID <> "
            "CURRENT_CONNECTION AND T.MON$READ_ONLY = 0 AND A.MON$SYSTEM_FLAG = 0 AND NOT "
            "((A.MON$SERVER_PID = %1 AND A.MON$REMOTE_PID IS NULL) OR COALESCE(A.MON$REMOTE_PID, -1) = %1)")
            .arg(pid));
    // Unknown counts as busy.
    return !n || *n > 0;
}

// The variable belongs to the connection and ends with it; setting NULL removes it. Calls do not
// nest: the first switch-off ends it for the session. Updates that change a key or path move the
// counter either way.
void SetStatesKept(TDBObjectRoot& fDB, bool fOn) {
    firstNumber(fDB,
                fOn ? QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QUORVEL_STATES_KEPT', '1') "
                                     "FROM RDB$DATABASE")
                    : QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QUORVEL_STATES_KEPT', NULL) "
                                     "FROM RDB$DATABASE"));
}

} // namespace quorvel::titleschanges
