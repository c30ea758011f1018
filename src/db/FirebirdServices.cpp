// Backup and restore of the library through the Firebird services manager.
#include "DBFirebirdIBDAC.h"

#include "FirebirdDriver.h"
#include "LogDebug.h"

#include <ibase.h>

#include <vector>

using namespace Firebird;
using quorvel::db::fb::TFbRef;
using quorvel::db::fb::TStatus;
using quorvel::db::fb::TXpb;

namespace {

struct TServiceTarget {
    QString Service; // "service_mgr" or "host:service_mgr"
    QString Path;    // database or backup path as the server sees it
};

// Splits at the first colon: for a path that IsRemotePath accepts, "box:/music/a.fdb" gives
// "box:service_mgr" and "/music/a.fdb". A local path, or one with "://", goes whole to the local
// service manager.
TServiceTarget targetOf(const QString& fPath) {
    if (!TDBFirebirdIBDAC::IsRemotePath(fPath) || fPath.contains(QStringLiteral("://")))
        return {QStringLiteral("service_mgr"), fPath};
    const int colon = int(fPath.indexOf(QLatin1Char(':')));
    return {fPath.left(colon) + QStringLiteral(":service_mgr"), fPath.mid(colon + 1)};
}

// Starts the service, passes each output line to fProgress and waits for the
// end of its output. False on any failure (the service is then detached).
bool runService(const QString& fService, const QString& fDatabase, const QString& fUser,
                const QString& fPassword, TXpb& fStart, const TTextCallback& fProgress, QString& fError) {
    TStatus st;
    TXpb attach(IXpbBuilder::SPB_ATTACH);
    attach.Str(isc_spb_user_name, fUser.toUtf8());
    if (!fPassword.isEmpty())
        attach.Str(isc_spb_password, fPassword.toUtf8());
    // Names the database to be worked on, so that the server can check the login against the
    // security database configured for it.
    attach.Str(isc_spb_expected_db, fDatabase.toUtf8());
    // The provider stays referenced while the service runs.
    const TFbRef<IProvider> prov(quorvel::db::fb::Master()->getDispatcher());
    TFbRef<IService> svc(
        prov->attachServiceManager(&st, fService.toUtf8().constData(), attach.Length(), attach.Buffer()));
    if (st.Failed()) {
        fError = QStringLiteral("attach: ") + st.Text();
        return false;
    }
    // From here on a failure no longer returns at once: it clears ok and falls through to the
    // detach below, since the service is attached.
    bool ok = true;
    svc->start(&st, fStart.Length(), fStart.Buffer());
    if (st.Failed()) {
        fError = QStringLiteral("start: ") + st.Text();
        ok = false;
    }
    const unsigned char items[] = {isc_info_svc_line};
    std::vector<unsigned char> buf(16384);
    // When the start failed there is no output to wait for, and the loop is skipped.
    bool done = !ok;
    while (!done) {
        svc->query(&st, 0, nullptr, sizeof(items), items, unsigned(buf.size()), buf.data());
        if (st.Failed()) {
            fError = QStringLiteral("query: ") + st.Text();
            ok = false;
            break;
        }
        const unsigned char* p = buf.data();
        const unsigned char* end = p + buf.size();
        // A reply is an item byte, a two-byte length with the low byte first, then the text: a
        // line of five characters is the item, 5, 0 and five bytes. Length zero means that the
        // service has no more output.
        while (p < end && *p != isc_info_end) {
            const unsigned char item = *p++;
            if (item == isc_info_svc_line) {
                const int len = int(isc_portable_integer(p, 2));
                p += 2;
                if (len == 0) {
                    done = true;
                    break;
                }
                const QString line = QString::fromUtf8(reinterpret_cast<const char*>(p), len).trimmed();
                p += len;
                // Reading goes on after an error line, so the rest of the output still reaches
                // fProgress. The last such line is the one left in fError.
                if (line.contains(QStringLiteral("ERROR:"))) {
                    ok = false;
                    fError = line;
                }
                CallText(fProgress, line);
            } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                break;
            } else {
                done = true; // unexpected item: stop reading
                break;
            }
        }
    }
    // The status may still hold a failed start or query, whose text is already in fError. It is
    // cleared so that Ended is told about the detach alone; a failed detach does not change the
    // result.
    st.Clear();
    svc->detach(&st);
    svc.Ended(!st.Failed());
    return ok;
}

// Runs a started service; a failure is traced under fWhat and left in fError.
bool runTraced(const TServiceTarget& fTarget, const QString& fUser, const QString& fPassword, TXpb& fStart,
               const TTextCallback& fProgress, const QString& fWhat, QString& fError) {
    if (runService(fTarget.Service, fTarget.Path, fUser.isEmpty() ? QStringLiteral("SYSDBA") : fUser,
                   fPassword, fStart, fProgress, fError))
        return true;
    quorvel::DebugTrace(fWhat + QStringLiteral(" failed: ") + fError);
    return false;
}

} // namespace

// Both paths are sent to the service of the database, and of bk only the path is used. The backup
// file is therefore named as that server sees it.
bool TDBFirebirdIBDAC::BackUpTo(const QString& fDatabaseFileName, const QString& fBackUpFileName,
                                bool fWithGarbageCollection) {
    const TServiceTarget db = targetOf(fDatabaseFileName);
    const TServiceTarget bk = targetOf(fBackUpFileName);
    TXpb start(IXpbBuilder::SPB_START);
    // The action has to be the first tag of a start block; its arguments follow.
    start.Tag(isc_action_svc_backup);
    start.Str(isc_spb_dbname, db.Path.toUtf8());
    start.Str(isc_spb_bkp_file, bk.Path.toUtf8());
    // Asks the service for the output lines that runService reads and hands to CB_Progress.
    start.Tag(isc_spb_verbose);
    // The engine collects garbage during a backup unless told not to, so the option is sent only
    // to switch that off.
    if (!fWithGarbageCollection)
        start.Int(isc_spb_options, isc_spb_bkp_no_garbage_collect);
    // The password goes only to a server.
    return runTraced(db, UserName, PasswordFor(fDatabaseFileName), start, CB_Progress,
                     QStringLiteral("Backup"), oLastError);
}

// The mirror of BackUpTo: the backup is read and the database written, both by the service of the
// database.
bool TDBFirebirdIBDAC::BackUpFrom(const QString& fBackUpFileName, const QString& fDatabaseFileName,
                                  bool fCreateNew) {
    const TServiceTarget db = targetOf(fDatabaseFileName);
    const TServiceTarget bk = targetOf(fBackUpFileName);
    TXpb start(IXpbBuilder::SPB_START);
    start.Tag(isc_action_svc_restore);
    start.Str(isc_spb_bkp_file, bk.Path.toUtf8());
    start.Str(isc_spb_dbname, db.Path.toUtf8());
    start.Tag(isc_spb_verbose);
    // With create, the restore fails if the database already exists; with replace, it overwrites
    // it.
    start.Int(isc_spb_options, fCreateNew ? isc_spb_res_create : isc_spb_res_replace);
    // The restored database gets 16 KB pages, whatever page size the backup was made from.
    start.Int(isc_spb_res_page_size, 16384);
    // The password goes only to a server.
    return runTraced(db, UserName, PasswordFor(fDatabaseFileName), start, CB_Progress,
                     QStringLiteral("Restore"), oLastError);
}
