#pragma once
// A library made from the template in a temporary folder, connected through
// the embedded engine. HOME and the XDG folders point at one temporary home per
// test process (the Firebird client keeps the root it started with), so the
// user's files are never used.
#include "../../app/TestEnv.h"
#include "DBFirebirdIBDAC.h"
#include "DevartLiteDataModule.h"
#include "TemplateLibrary.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class ScratchLibrary {
public:
    ScratchLibrary() { ProcessHome(); }

    static TTestHome& ProcessHome() {
        static TTestHome home;
        return home;
    }

    // Creates fName from the template and connects to it.
    bool Open(const QString& fName = QStringLiteral("LIB.FDB")) {
        File = oDir.path() + "/music/" + fName;
        QString error;
        if (!quorvel::CreateLibraryFromTemplate(File, &error)) {
            ADD_FAILURE() << "template copy: " << error.toStdString();
            return false;
        }
        DB = std::make_unique<TDBFirebirdIBDAC>();
        DB->DBFileName = File;
        DB->UserName = QStringLiteral("SYSDBA");
        DB->Password = QStringLiteral("masterkey");
        DB->UseUnicode = true;
        if (!DB->Connect()) {
            ADD_FAILURE() << "connect: " << DB->LastError().toStdString();
            return false;
        }
        return true;
    }

    // Runs one statement with named parameters and commits; fails the test on error.
    void Exec(const QString& fSQL, const QMap<QString, QVariant>& fParams = {}) {
        auto q = DB->CreateQuery(nullptr, true);
        q->SetSQL(fSQL);
        for (auto it = fParams.begin(); it != fParams.end(); ++it)
            q->SetParam(it.key(), it.value());
        QString error;
        EXPECT_TRUE(q->Execute(&error)) << fSQL.toStdString() << ": " << error.toStdString();
    }

    // Inserts a title under key fNdx with the given text columns.
    void AddTitle(int fNdx, const QMap<QString, QString>& fColumns) {
        QStringList names{QStringLiteral("NDX")}, params{QString::number(fNdx)};
        QMap<QString, QVariant> values;
        for (auto it = fColumns.begin(); it != fColumns.end(); ++it) {
            names << it.key();
            params << ":" + it.key();
            values.insert(it.key(), it.value());
        }
        Exec(QStringLiteral("INSERT INTO TITLES (%1) VALUES (%2)").arg(names.join(','), params.join(',')),
             values);
    }

    // One integer column of every row of fSQL.
    QList<qint64> Ints(const QString& fSQL) {
        QList<qint64> out;
        auto ds = DB->CreateDataset();
        ds->SetSQL(fSQL);
        QString error;
        EXPECT_TRUE(ds->Open(&error)) << error.toStdString();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->Fields(0).AsLargeInt();
        return out;
    }

    QString Path(const QString& fName) const { return oDir.path() + "/" + fName; }

    QString File;
    std::unique_ptr<TDBFirebirdIBDAC> DB;

private:
    QTemporaryDir oDir;
};
