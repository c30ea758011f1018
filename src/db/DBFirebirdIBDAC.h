#pragma once
// TDBFirebirdIBDAC: the library connection over the Firebird 3 client library.
// Local (embedded) paths open through the program's own Firebird root (see
// FirebirdRoot.h); a path "host:/path/file.fdb" reaches a server unchanged.
#include "DBObjectRoot.h"

#include <memory>
#include <vector>

class TDBEventAlerter;

// Body of the procedure that posts database events; part of every library.
inline constexpr const char* kGenerateEventProcedureSQL =
    "CREATE OR ALTER PROCEDURE GENERATE_EVENT (EVENTNAME VARCHAR(70)) AS BEGIN POST_EVENT :EVENTNAME; END";

class TDBFirebirdIBDAC : public TDBObjectRoot {
public:
    TDBFirebirdIBDAC();
    ~TDBFirebirdIBDAC() override;

    // The database is a local file that must exist before connecting. Set
    // false automatically for "host:path" names.
    bool Local = true;
    // Page cache of the connection to a local file, in pages; 0 sizes it to
    // the file (CachePagesFor). Servers keep their own setting.
    int PageBuffers = 0;
    // A cache for a library of fBytes: its pages, between 2048 (32 MB) and
    // 16384 (256 MB). Filled only as pages are read: browsing a large library
    // keeps the titles it reads in memory instead of reading them again.
    static int CachePagesFor(qint64 fBytes);
    // The largest cache CachePagesFor gives in this process, in pages (the
    // player keeps its memory down with a smaller one than the tools' 16384).
    static void SetCacheCeiling(int fPages);
    // Seconds a server may take to answer a connection (a server that is
    // down or unreachable fails after at most this long).
    int ConnectTimeout = 10;
    // The password to send for the database fPath: none for local files and
    // for servers other than PasswordServer.
    QString PasswordFor(const QString& fPath) const;
    // The last failed Connect found no such database (on the server or on
    // this computer).
    bool LastConnectMissing() const { return oLastMissing; }
    // Name of the stored procedure that posts events.
    QString StoreProc = QStringLiteral("GENERATE_EVENT");

    // Creates a new database file (page size 16384, character set UTF8,
    // dialect 3) without connecting to it. False when it exists or on error.
    // fForcedWrites false: made without synchronous writes, for a schema run
    // at once (SetForcedWrites turns them on afterwards).
    bool CreateDatabase(const QString& fFileName, QString* fError = nullptr, bool fForcedWrites = true);
    // Turns the synchronous writes of the database fFileName (not connected
    // through this object) on or off.
    bool SetForcedWrites(const QString& fFileName, bool fOn);
    // Deletes the connected database (a library made half-way); false when
    // not connected or refused. Disconnected afterwards in any case.
    bool DropDatabase();
    // The last error of the client library (for callers that report it).
    QString LastError() const { return oLastError; }

    bool GetConnected() override;
    quorvel::db::TSideReader* SideReader() override;
    quorvel::db::TSideReader* SideRowReader() override;
    int TryTakeScanLock(QString* fError = nullptr) override;
    void ReleaseScanLock() override;
    bool Connect() override;
    void DisConnect() override;
    void XMLConnect() override;
    QString ConnectedDatabaseName() override;

    QString SQLTRUE() override;
    QString SQLFALSE() override;
    QString SQLDate(double fdate) override;
    using TDBObjectRoot::SQLDate;
    QString SQLBool(bool fbool) override;

    QString PrimaryKeyFieldsName(const QString& fTBname) override;
    void Catalog(QStringList& aList, const TDBObjectSet& fShow) override;
    bool TableExist(const QString& fTableName) override;
    bool FieldExist(const QString& fTableName, const QString& FFieldName) override;
    void ListFields(QStringList& aList, const QString& fTBname, bool fClear = true) override;
    void ListIdexes(QStringList& aList, const QString& fTBname, bool fClear = true) override;

    void GenerateEvent(const QString& fEventname) override;
    TDBEventAlerter* CreateEventAlerter(QObject* Aowner) override;
    void SetEventProc(TDBEventAlerter* fAlerter, const TMyAlertEvent& fproc,
                      const QString& fEventname) override;
    void AddEventName(TDBEventAlerter* fAlerter, const QString& fEventname, bool fClearList) override;

    qint64 GetNextGenaratorValue(const QString& fGenName) override;
    void ResetGenerator(const QString& fGenName, qint64 Value) override;
    void OnOffTrigger(const QString& fTriggerName, bool fStatus) override;
    void EmptyTable(const QString& fTBname, const QString& fGenaratorName = QString()) override;
    void ActivateIndex(const QString& fIndexName, bool fOnOff, const QString& fTable = QString(),
                       const QString& ffield = QString()) override;
    bool UpdateIndexStatistics(const QString& fTable = QString()) override;
    void SetWriteBatch(bool fOn) override;
    bool FlushWriteBatch() override;

    bool BackUpTo(const QString& fDatabaseFileName, const QString& fBackUpFileName,
                  bool fWithGarbageCollection = true) override;
    bool BackUpFrom(const QString& fBackUpFileName, const QString& fDatabaseFileName,
                    bool fCreateNew = false) override;

    // True for "host:/path" and "host/port:/path" names (a server database).
    static bool IsRemotePath(const QString& fPath);

protected:
    quorvel::db::IDriver* Driver() override;

private:
    // Stops and drops what uses the attachment (event listeners, side
    // attachments, the scan lock, kept statements) before it goes.
    void releaseAttachmentUsers();
    // The first column of fSQL (its :TBNAME bound to fTable in upper case),
    // trimmed, appended to fList; false (traced for fCaller) on error.
    bool catalogueNames(const QString& fSQL, const QString& fTable, const QString& fCaller,
                        QStringList& fList);
    // fSide, attached on first use; nullptr when not connected or in a write batch.
    quorvel::db::TSideReader* sideAttachment(std::unique_ptr<quorvel::db::TSideReader>& fSide);
    friend class TDBEventAlerter;
    struct TImpl;
    std::unique_ptr<TImpl> d;
    QString oLastError;
    bool oLastMissing = false;
    std::vector<TDBEventAlerter*> oAlerters; // not owned; they unregister themselves
};
