// Folders of the user's own that do not depend on the environment.
#include "AppFolders.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// Uses lstat so that a link is judged itself, not its target. The mask drops the file type and
// keeps the permission, set-id and sticky bits.
mode_t ModeOf(const QString& fPath) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(fPath).constData(), &st), 0);
    return st.st_mode & 07777;
}

} // namespace

TEST(OwnFolders, TempFolderIsTheUsersOwnWhateverTheEnvironment) {
    TTestHome home;
    const QString name = QStringLiteral("quorvel-test-%1").arg(::getpid());
    const QString expected = QStringLiteral("/tmp/%1-%2/").arg(name).arg(::geteuid());
    // Clears what an earlier run with the same process number may have left.
    QDir(expected).removeRecursively();
    QTemporaryDir elsewhere;
    const QByteArray tmp = qgetenv("TMPDIR");
    // TMPDIR points elsewhere during the first call, so a result under /tmp shows that the
    // variable was not followed.
    qputenv("TMPDIR", elsewhere.path().toUtf8());
    const QString made = quorvel::PrivateTempFolder(name);
    qputenv("XDG_STATE_HOME", "/nowhere");
    EXPECT_EQ(quorvel::PrivateTempFolder(name), made) << "the same under another environment";
    qputenv("TMPDIR", tmp);
    ASSERT_EQ(made, expected);
    EXPECT_EQ(ModeOf(made), mode_t(0700));

    // An existing folder is used only when it is the user's own, private one.
    QString why;
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0755), 0);
    EXPECT_TRUE(quorvel::PrivateTempFolder(name, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("other users may use it"))) << why.toStdString();
    // Mode 0755 is refused as a private temp folder but passes this looser check.
    EXPECT_TRUE(quorvel::IsOwnFolder(made, false)) << "not writable by others";
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0700), 0);
    // Only root can give a folder away. The mode is back at 0700 here, so the refusal comes from
    // the owner alone.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(made).constData(), kNobody, kNobody), 0);
        EXPECT_TRUE(quorvel::PrivateTempFolder(name, &why).isEmpty());
        EXPECT_TRUE(why.contains(QStringLiteral("another user"))) << why.toStdString();
    }
    QDir(made).removeRecursively();
    QTemporaryDir target;
    // cleanPath() strips the trailing slash, so the link takes the folder's own name; with the
    // slash, the path would lead through the link.
    ASSERT_TRUE(QFile::link(target.path(), QDir::cleanPath(made)));
    EXPECT_TRUE(quorvel::PrivateTempFolder(name, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("is a link"))) << why.toStdString();
    QFile::remove(QDir::cleanPath(made));
}

