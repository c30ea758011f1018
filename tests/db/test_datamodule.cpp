// Start-up wiring of the library connection (settings file, default
// library, library list) and switching libraries.
#include "AppFolders.h"
#include "DBLogicalObjectRoot.h"
#include "DbTestEnv.h"
#include "Favorites.h"
#include "LibraryDataModule.h"

#include <QDir>
#include <QFile>

namespace {

// Replaces the whole settings file. fDatabaseBlock goes in unescaped as the content of the
// database element, so callers pass complete child elements. The favorites element stays empty, so
// an entry found there later was added by the start-up. A failed ASSERT_TRUE leaves only this
// helper; the calling test goes on.
void WriteSettings(const QString& fDatabaseBlock) {
    const QString file = quorvel::SettingsFileName(QStringLiteral("QuorvelLite"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n<database>" + fDatabaseBlock.toUtf8() +
             "</database>\n<favorites>\n</favorites>\n</settings>\n"));
}

// The fixture library copied to the default library file (music folder).
QString MakeDefaultLibrary(const TFixtureLibrary& fLib) {
    const QString target = quorvel::MusicFolder() + QStringLiteral("QUORVELMIXED.FDB");
    QDir().mkpath(quorvel::MusicFolder());
    // QFile::copy does not overwrite, so a copy left by an earlier test has to go first.
    QFile::remove(target);
    // The fixture lets go of its file before the copy is taken.
    fLib.DB->DisConnect();
    EXPECT_TRUE(QFile::copy(fLib.Path, target));
    return target;
}

} // namespace

TEST(LibraryDataModule, NoSettingsFileStaysDisconnectedWithAdminAccount) {
    ProcessHome();
    // Another test of this process may have written the file; removing it gives the state of a
    // first start.
    QFile::remove(quorvel::SettingsFileName(QStringLiteral("QuorvelLite")));
    // Created before TDM, so that messages shown while TDM is constructed are caught too.
    TMessageCapture messages;
    TDM dm;
    EXPECT_FALSE(dm.DBobj()->GetConnected());
    EXPECT_EQ(dm.DBobj()->UserName, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(dm.DBobj()->Password.isEmpty()) << "never the password of this machine's own server";
    EXPECT_TRUE(dm.DBobj()->UseUnicode);
    EXPECT_EQ(dm.DBobj()->AppName, QStringLiteral("QuorvelLite"));
    EXPECT_EQ(dm.DBobj()->StoreProc, QStringLiteral("GENERATE_EVENT"));
    EXPECT_EQ(dm.DBobj()->DefaultDatabaseFileName,
              quorvel::MusicFolder() + QStringLiteral("QUORVELMIXED.FDB"));
    EXPECT_TRUE(messages.Texts.isEmpty());
    // Starting without settings must not create the file either.
    EXPECT_FALSE(QFile::exists(quorvel::SettingsFileName(QStringLiteral("QuorvelLite"))));
}

TEST(LibraryDataModule, SettingsWithoutUserDoNotConnect) {
    TFixtureLibrary lib;
    // The library exists and is named, so the missing user element alone keeps the connection
    // closed. The path is still taken over.
    WriteSettings(QStringLiteral("<filename>%1</filename>").arg(lib.Path));
    TDM dm;
    EXPECT_EQ(dm.DBobj()->DBFileName, lib.Path);
    EXPECT_FALSE(dm.DBobj()->GetConnected());
    EXPECT_EQ(dm.DBobj()->UserName, QStringLiteral("SYSDBA"));
}

TEST(LibraryDataModule, MissingLibraryFallsBackToDefaultAndListGetsEntry) {
    TFixtureLibrary lib;
    const QString def = MakeDefaultLibrary(lib);
    // The blanks around the path are part of the case. No such file exists, so the start-up has to
    // turn to the default library made above.
    WriteSettings(QStringLiteral("<filename>  /no/such/LIB.FDB </filename><user>SYSDBA</user>"
                                 "<useunicode>TRUE</useunicode>"));
    TMessageCapture messages;
    TDM dm;
    EXPECT_EQ(dm.DBobj()->DBFileName, def);
    EXPECT_TRUE(dm.DBobj()->GetConnected());
    EXPECT_TRUE(dm.DBobj()->UseUnicode);
    EXPECT_TRUE(messages.Texts.isEmpty());
    // A separate object loads the list, which shows that the entry was saved and not just held by
    // TDM.
    Tfavorites favorites(QStringLiteral("QuorvelLite"));
    ASSERT_TRUE(favorites.Load());
    EXPECT_EQ(favorites.Names, QStringList{QStringLiteral("Quorvel Library")});
    EXPECT_EQ(favorites.Paths, QStringList{def});

    // Switching: the same file in other letter case keeps the connection.
    QString selected;
    // The open result set is the probe: it stays active while the connection is left alone and is
    // closed by a reconnect.
    auto ds = dm.DBobj()->CreateDataset();
    dm.DBobj()->PrepareDataset(ds.get(), QStringLiteral("SELECT * FROM ITEMS"), true);
    ASSERT_TRUE(ds->Active());
    EXPECT_TRUE(dm.DBConnection(def.toLower(), selected));
    // The caller gets the path as it was stored, not the lower-case one it passed.
    EXPECT_EQ(selected, def);
    EXPECT_TRUE(ds->Active()); // not reconnected
    // Another file connects to it; a missing one fails with the message.
    EXPECT_TRUE(dm.DBConnection(lib.Path, selected));
    EXPECT_EQ(selected, lib.Path);
    EXPECT_FALSE(ds->Active());
    // Still holds lib.Path from the last switch; cleared so that the check below shows the failed
    // call wrote nothing.
    selected.clear();
    EXPECT_FALSE(dm.DBConnection(lib.Path + QStringLiteral(".gone"), selected));
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(messages.Texts,
              QStringList{QStringLiteral("Cannot Connect to ") + lib.Path + QStringLiteral(".gone")});
}

TEST(LogicalObjectRoot, MasterSelectEditAndOrder) {
    TFixtureLibrary lib;
    TDBLogicalObjectRoot table(lib.DB.get());
    table.TableName = QStringLiteral("PAIRS");
    // The key order differs from the column order A, B and must reach KeyFields() unchanged.
    table.KeyFieldsName = QStringLiteral("B;A");
    table.SelectAll();
    ASSERT_NE(table.MasterDataset(), nullptr);
    EXPECT_TRUE(table.MasterDataset()->Active());
    EXPECT_EQ(table.ssql, QStringLiteral("SELECT * FROM PAIRS"));
    // The argument is the sort column, as GetOrderBy() shows below.
    table.AllowEdit(QStringLiteral("V"));
    TDBDataset* ds = table.MasterDataset();
    EXPECT_EQ(table.GetOrderBy(), QStringLiteral("V"));
    EXPECT_EQ(ds->KeyFields(), QStringLiteral("B;A"));
    // B is 10 in both rows, so A alone tells them apart in the key.
    for (int i = 2; i >= 1; --i) {
        ASSERT_TRUE(ds->Insert());
        ds->FieldByName(QStringLiteral("A")).SetValue(i);
        ds->FieldByName(QStringLiteral("B")).SetValue(10);
        ds->FieldByName(QStringLiteral("V")).SetValue(QStringLiteral("v%1").arg(i));
        ASSERT_TRUE(ds->Post());
    }
    ASSERT_TRUE(ds->Locate(QStringLiteral("A"), 2));
    ASSERT_TRUE(ds->Edit());
    ds->FieldByName(QStringLiteral("V")).SetValue(QStringLiteral("changed"));
    ASSERT_TRUE(ds->Post());
    // Reading again applies the sort to the edited value: "changed" comes before "v1", so the row
    // with A = 2 is first.
    table.Refresh(ds);
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("changed")); // ordered by V
    EXPECT_EQ(ds->FieldByName(QStringLiteral("A")).AsInteger(), 2);
    table.DisAllowEdit();
    EXPECT_TRUE(ds->ReadOnly());
    // The dataset goes with this call, so ds must not be used after it.
    table.FreeMasterDataset();
    EXPECT_EQ(table.MasterDataset(), nullptr);
}
