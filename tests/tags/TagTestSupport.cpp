/*
 * Gives the tag tests their input and a second opinion on the results by driving outside programs
 * and plain file calls. A shell script builds the audio fixtures, tests work on copies of them,
 * and a Python helper dumps or writes tags as JSON. External programs go through Run, and its
 * callers turn a nonzero exit code into a test failure with the program's error text. The
 * temporary home and the fixture folder are function statics, so they last until the process ends.
 */
#include "TagTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>

namespace tagtest {

static QString sourceDir() {
    return QStringLiteral(QUORVEL_TAGTEST_DIR);
}

void UseTemporaryHome() {
    static QTemporaryDir home;
    static bool done = false;
    if (done)
        return;
    done = true;
    // Only the environment changes here, so this has to run before the code under test looks up
    // its folders.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + QStringLiteral("/state")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
}

QByteArray Run(const QString& fProgram, const QStringList& fArgs, int* fExitCode, QByteArray* fStdErr) {
    QProcess p;
    p.start(fProgram, fArgs);
    p.waitForFinished(120000);
    // A crash has no usable exit code and becomes -1, so callers that compare with 0 see a
    // failure.
    if (fExitCode)
        *fExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (fStdErr) {
        *fStdErr = p.readAllStandardError();
        // UnknownError is what QProcess reports when nothing went wrong, so any other value adds
        // its reason to the text.
        if (p.error() != QProcess::UnknownError)
            *fStdErr += "\n" + fProgram.toUtf8() + ": " + p.errorString().toUtf8();
    }
    return p.readAllStandardOutput();
}

QString FixtureDir() {
    static QTemporaryDir dir;
    static bool made = false;
    static bool ok = false;
    if (!made) {
        // Set before the script runs, so a failed build is reported once and not tried again;
        // later calls just return an empty path.
        made = true;
        int rc = -1;
        QByteArray err;
        Run(QStringLiteral("/bin/sh"), {sourceDir() + QStringLiteral("/make_fixtures.sh"), dir.path()}, &rc,
            &err);
        ok = rc == 0;
        if (!ok)
            ADD_FAILURE() << "make_fixtures.sh failed: " << err.toStdString();
    }
    return ok ? dir.path() : QString();
}

QString CopyFixture(const QString& fName, const QTemporaryDir& fInto, const QString& fAs) {
    const QString target = fInto.path() + QLatin1Char('/') + (fAs.isEmpty() ? fName : fAs);
    // QFile::copy refuses to overwrite, so a copy left by an earlier call must go first.
    QFile::remove(target);
    if (!QFile::copy(FixtureDir() + QLatin1Char('/') + fName, target))
        ADD_FAILURE() << "cannot copy fixture " << fName.toStdString();
    // The copy takes over the fixture's permissions; the owner needs write access to change tags
    // in it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

QByteArray MakeImage(const char* fFormat, int fW, int fH) {
    QImage img(fW, fH, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    QPainter p(&img);
    p.fillRect(0, 0, fW / 2, fH / 2, Qt::yellow);
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, fFormat);
    return out;
}

bool WriteFile(const QString& fPath, const QByteArray& fData) {
    QFile f(fPath);
    return f.open(QIODevice::WriteOnly) && f.write(fData) == fData.size();
}

QByteArray ReadFile(const QString& fPath) {
    QFile f(fPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

static QString tool() {
    return sourceDir() + QStringLiteral("/mutagen_tool.py");
}

QJsonObject MutagenDump(const QString& fPath) {
    int rc = -1;
    QByteArray err;
    const QByteArray out =
        Run(QStringLiteral("/usr/bin/python3"), {tool(), QStringLiteral("dump"), fPath}, &rc, &err);
    // A failed check does not end the function: output that is not JSON gives an empty object.
    EXPECT_EQ(rc, 0) << err.toStdString();
    return QJsonDocument::fromJson(out).object();
}

bool MutagenWrite(const QString& fPath, const QJsonObject& fSpec) {
    int rc = -1;
    QByteArray err;
    Run(QStringLiteral("/usr/bin/python3"),
        {tool(), QStringLiteral("write"), fPath,
         QString::fromUtf8(QJsonDocument(fSpec).toJson(QJsonDocument::Compact))},
        &rc, &err);
    EXPECT_EQ(rc, 0) << err.toStdString();
    return rc == 0;
}

QStringList Texts(const QJsonObject& fDump, const QString& fKey) {
    QStringList out;
    // A missing key, or one that holds no array, gives an empty list.
    for (const QJsonValue& v : fDump.value(fKey).toArray())
        out.append(v.toString());
    return out;
}

} // namespace tagtest
