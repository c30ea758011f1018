/*
 * Each TTemplateLibrary object gives a test its own Firebird library and SQLite scratch database,
 * both in one temporary folder. Its constructor copies the template, connects and opens the
 * scratch file; a step that fails is recorded as a test failure and construction goes on, so later
 * checks may fail as a result. Rows runs every read, and Value and Column reduce its result; Exec
 * runs statements that change data. Track builds records with fixed audio properties, so that
 * tests differ only in path and tags.
 */
#pragma once
// Shared set-up of the library-table tests: a temporary home per test process
// (the Firebird client keeps the root it started with), a library copied from
// the built template and connected, a scratch SQLite database, and track
// records to import.
#include "../../app/TestEnv.h"
#include "AudioData.h"
#include "DBFirebirdIBDAC.h"
#include "DevartLiteDataModule.h"
#include "TemplateLibrary.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace dblibtest {

// The local static is built on the first call and, as the function is inline, shared by all test
// sources linked into the program.
inline TTestHome& ProcessHome() {
    static TTestHome home;
    return home;
}

class TTemplateLibrary {
public:
    TTemplateLibrary() {
        ProcessHome();
        Path = oDir.path() + QStringLiteral("/LIB.FDB");
        QString err;
        if (!quorvel::CreateLibraryFromTemplate(Path, &err))
            ADD_FAILURE() << "CreateLibraryFromTemplate: " << err.toStdString();
        DB = std::make_unique<TDBFirebirdIBDAC>();
        DB->UserName = QStringLiteral("SYSDBA");
        DB->UseUnicode = true;
        DB->DBFileName = Path;
        if (!DB->Connect())
            ADD_FAILURE() << "Connect: " << DB->LastError().toStdString();
        Lite = std::make_unique<TDevartLiteDataModule>();
        Lite->VacuumOnExit = false;
        if (!Lite->CreateDatabaseAndConnect(oDir.path() + QStringLiteral("/LIB.db3")))
            ADD_FAILURE() << "SQLite scratch database";
    }

    QString Folder() const { return oDir.path(); }

    // Every row of fSQL, each as its column values.
    QList<QVariantList> Rows(const QString& fSQL) {
        QList<QVariantList> rows;
        auto ds = DB->CreateDataset();
        DB->PrepareDataset(ds.get(), fSQL, true);
        // A statement that does not open fails the test and gives an empty list, so the closed
        // dataset is not read.
        EXPECT_TRUE(ds->Active()) << fSQL.toStdString();
        if (ds->Active())
            for (ds->First(); !ds->Eof(); ds->Next()) {
                QVariantList row;
                for (int i = 0; i < ds->FieldCount(); ++i)
                    row << ds->Fields(i).AsVariant();
                rows << row;
            }
        return rows;
    }
    // Gives an invalid QVariant when there are no rows, which toLongLong() turns into 0.
    QVariant Value(const QString& fSQL) {
        const auto rows = Rows(fSQL);
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }
    QStringList Column(const QString& fSQL) {
        QStringList out;
        for (const auto& r : Rows(fSQL))
            out << r.value(0).toString();
        return out;
    }
    // Records no failure itself, so a caller that depends on the change has to check the result.
    bool Exec(const QString& fSQL) {
        auto q = DB->CreateQuery(nullptr, true);
        return DB->EXECQuery(q.get(), fSQL, true, true);
    }

    QString Path;
    std::unique_ptr<TDBFirebirdIBDAC> DB;
    std::unique_ptr<TDevartLiteDataModule> Lite;

private:
    QTemporaryDir oDir;
};

// A track record with the given tag values.
inline TAudioDataRead Track(const QString& fPath,
                            std::initializer_list<std::pair<TEnumTags, QString>> fTags) {
    TAudioDataRead d;
    d.FilePath = fPath;
    d.AudioType = QStringLiteral("FLAC");
    d.StrDuration = QStringLiteral("03:07");
    d.BitRate = 900;
    d.SampleRate = 44100;
    d.DateCreated = QDateTime(QDate(2024, 5, 17), QTime(10, 30));
    d.DateModified = QDateTime(QDate(2024, 5, 18), QTime(8, 15, 30));
    // If a tag is given twice, the later value wins.
    for (const auto& [tag, value] : fTags)
        d.Tag(tag) = value;
    return d;
}

} // namespace dblibtest
