#pragma once
// Runs the built quorvelctl with its standard input closed (no terminal),
// for the command-line tests.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace libtest {

struct TCtlRun {
    int Code = -1;
    QString Out;
    QString Err;
};

inline TCtlRun RunQuorvelctl(const QStringList& fArgs,
                             const QProcessEnvironment& fEnv = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(fEnv);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(QUORVEL_TEST_BINARY_DIR) + QStringLiteral("/src/cli/quorvelctl"), fArgs);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000)) << p.errorString().toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace libtest
