// Creating a new library from the template database.
#include "AppFolders.h"
#include "TemplateLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks that a new library is a byte-for-byte copy of a template database, that a file already at
// the target stays as it was, and that the settings can name another template. SetUp makes a fresh
// temporary home for each test and points the environment there first, because the folder lookups
// made later depend on it. A test wanting its own template writes that file and the settings
// document before it asks for the template.
class TemplateLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oHome.isValid());
        qputenv("XDG_DATA_HOME", (oHome.path() + "/data").toUtf8());
        qputenv("XDG_STATE_HOME", (oHome.path() + "/state").toUtf8());
        qputenv("HOME", oHome.path().toUtf8());
    }
    QString path(const QString& fName) const { return oHome.path() + "/" + fName; }
    // The value goes into the document as it is, so it must hold no XML markup characters.
    void writeSettings(const QString& fTemplateValue) {
        const QString file = quorvel::SettingsFileName(QLatin1String(quorvel::kAppName));
        // Opening a file for writing creates the file but not its folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><database><template>" +
                fTemplateValue.toUtf8() + "</template></database></root>\n");
    }
    QTemporaryDir oHome;
};

TEST_F(TemplateLibraryTest, CopiesTheBuiltTemplateIntoANewFolder) {
    const QString source = quorvel::TemplateLibraryFile();
    ASSERT_FALSE(source.isEmpty()) << "the build creates QUORVELTEMPLATE.FDB";
    const QString target = path("music/sub/QUORVELMIXED.FDB");
    QString error;
    ASSERT_TRUE(quorvel::CreateLibraryFromTemplate(target, &error)) << error.toStdString();
    QFile a(source), b(target);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    // A library must be writable by its owner, whatever permissions the template was installed
    // with.
    EXPECT_TRUE(b.permissions() & QFileDevice::WriteOwner);
    // No temporary file is left beside the library.
    EXPECT_EQ(QDir(path("music/sub")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(TemplateLibraryTest, NeverReplacesAnExistingFile) {
    const QString target = path("existing.fdb");
    {
        // The inner scope closes the file, so its text is on disk before the library call looks at
        // the target.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("user data");
    }
    QString error;
    EXPECT_FALSE(quorvel::CreateLibraryFromTemplate(target, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("user data"));
}

TEST_F(TemplateLibraryTest, SettingsKeyIsTakenRelativeToTheDataFolder) {
    const QString dataFolder = quorvel::DataFolder(QLatin1String(quorvel::kAppName));
    QDir().mkpath(dataFolder + "tpl");
    {
        QFile f(dataFolder + "tpl/Mine.FDB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("my template");
    }
    writeSettings("tpl/Mine.FDB");
    // The relative key is resolved against the data folder, not the working directory of the
    // process.
    EXPECT_EQ(quorvel::TemplateLibraryFile(), QDir::cleanPath(dataFolder + "tpl/Mine.FDB"));
    ASSERT_TRUE(quorvel::CreateLibraryFromTemplate(path("new.fdb")));
    QFile f(path("new.fdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("my template"));

    // A key naming a missing file falls back to the standard template.
    writeSettings("tpl/Missing.FDB");
    EXPECT_TRUE(quorvel::TemplateLibraryFile().endsWith("QUORVELTEMPLATE.FDB"));
}

} // namespace
