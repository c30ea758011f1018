#pragma once
// Shared set-up of the database tests: one temporary home per test process
// (the Firebird client keeps the root it started with), message capture, and
// a small Firebird library made by the test.
#include "../app/TestEnv.h"
#include "DBFirebirdIBDAC.h"
#include "LogDebug.h"
#include "UserMessages.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline TTestHome& ProcessHome() {
    static TTestHome home;
    return home;
}
// The debug trace of the test process (swallowed errors land there).
inline TMyLogDebug& ProcessTrace() {
    static TMyLogDebug* trace = [] {
        auto* t = new TMyLogDebug(ProcessHome().Path() + QStringLiteral("/Debug.txt"));
        quorvel::InstallDebugTrace(t);
        return t;
    }();
    return *trace;
}
inline std::string LastTrace() {
    const QStringList lines = ProcessTrace().Lines();
    return lines.isEmpty() ? std::string() : lines.last().toStdString();
}

// Set before any test runs, so no test can start the client on the real home.
inline const bool kProcessHomeReady = (ProcessHome(), ProcessTrace(), true);

// Records the messages shown while alive.
class TMessageCapture {
public:
    TMessageCapture() {
        quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
            Texts.append(fText);
            return false;
        });
    }
    ~TMessageCapture() { quorvel::SetMessageHandler(nullptr); }
    QStringList Texts;
};

// Tables of the fixture: ITEMS (key from GEN_ITEMS_ID through a trigger),
// PAIRS (two-column key, declared B then A), the event procedure.
inline const char* const kFixtureDDL[] = {
    "CREATE TABLE ITEMS (NDX INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), NOTE BLOB SUB_TYPE TEXT, "
    "DATA BLOB SUB_TYPE BINARY, CREATED TIMESTAMP, PRICE DOUBLE PRECISION, QTY INTEGER DEFAULT 7)",
    "CREATE GENERATOR GEN_ITEMS_ID",
    "CREATE TRIGGER ITEMS_BI FOR ITEMS BEFORE INSERT AS BEGIN IF (NEW.NDX IS NULL) THEN NEW.NDX = NEXT VALUE "
    "FOR "
    "GEN_ITEMS_ID; END",
    "CREATE INDEX ITEMS_NAME ON ITEMS (NAME)",
    "CREATE TABLE PAIRS (A INTEGER NOT NULL, B INTEGER NOT NULL, V VARCHAR(10), CONSTRAINT PK_PAIRS PRIMARY "
    "KEY (B, A))",
    kGenerateEventProcedureSQL,
};

// A temporary folder with a fixture library, connected.
class TFixtureLibrary {
public:
    TFixtureLibrary() {
        ProcessHome();
        Path = oDir.path() + QStringLiteral("/LIB.FDB");
        DB = std::make_unique<TDBFirebirdIBDAC>();
        DB->UserName = QStringLiteral("SYSDBA");
        DB->UseUnicode = true;
        QString err;
        if (!DB->CreateDatabase(Path, &err))
            ADD_FAILURE() << "CreateDatabase: " << err.toStdString();
        DB->DBFileName = Path;
        if (!DB->Connect())
            ADD_FAILURE() << "Connect: " << DB->LastError().toStdString();
        auto q = DB->CreateQuery(nullptr, true);
        for (const char* ddl : kFixtureDDL)
            if (!DB->EXECQuery(q.get(), QString::fromUtf8(ddl), true, true))
                ADD_FAILURE() << "DDL failed: " << ddl << "\n" << LastTrace();
    }
    QString Folder() const { return oDir.path(); }

    QString Path;
    std::unique_ptr<TDBFirebirdIBDAC> DB;

private:
    QTemporaryDir oDir;
};
