// The maintenance tests run with an application object. Started with
// "--hold-library FILE", the executable is instead another program connected
// to that library: it says "ready" and keeps the connection until its
// standard input closes.
#include "DBFirebirdIBDAC.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

int holdLibrary(const QString& fFile) {
    TDBFirebirdIBDAC db;
    db.UserName = QStringLiteral("SYSDBA");
    db.DBFileName = fFile;
    if (!db.Connect()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db.LastError()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    in.readAll();
    db.DisConnect();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--hold-library")
        return holdLibrary(QString::fromLocal8Bit(argv[2]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
