// Several working copies put in place together: each replaces its file, and
// one that cannot leaves its file as it was and no copy behind.
#include "WorkingCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::tags;

namespace {

void writeFile(const QString& fPath, const QByteArray& fBytes) {
    QFile f(fPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(fBytes);
}

QByteArray readFile(const QString& fPath) {
    QFile f(fPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(WorkingCopy, CopiesFlushedTogetherReplaceTheirFilesOrLeaveThemAlone) {
    QTemporaryDir dir;
    QStringList files;
    QList<TWorkingCopy> copies;
    for (int i = 0; i < 3; ++i) {
        files << dir.path() + QStringLiteral("/%1.flac").arg(i);
        writeFile(files.last(), QByteArray(100000 + i, 'a'));
        QString error;
        copies << MakeWorkingCopy(files.last(), &error);
        ASSERT_TRUE(copies.last().IsValid()) << error.toStdString();
        EXPECT_EQ(readFile(copies.last().Path), readFile(files.last())) << "a copy of the file";
        writeFile(copies.last().Path, "new " + QByteArray::number(i));
    }
    // The second file's place is taken by a folder: its copy cannot go there.
    ASSERT_TRUE(QFile::remove(files[1]));
    ASSERT_TRUE(QDir().mkpath(files[1] + "/inside"));
    QStringList errors;
    const QList<bool> replaced = ReplaceWithWorkingCopies(copies, &errors);
    EXPECT_EQ(replaced, (QList<bool>{true, false, true}));
    EXPECT_EQ(readFile(files[0]), "new 0");
    EXPECT_EQ(readFile(files[2]), "new 2");
    EXPECT_TRUE(QFileInfo(files[1]).isDir());
    EXPECT_FALSE(errors.value(1).isEmpty());
    EXPECT_TRUE(errors.value(0).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({".*.flac.*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "no working copy left behind";
}
