// A second process for the database tests: opens a library the test holds
// open and reads, writes or posts an event.
//   DbPeer insert <file> <name>   inserts an ITEMS row, prints the row count
//   DbPeer event <file> <name>    posts the event through GENERATE_EVENT
#include "DBFirebirdIBDAC.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    TDBFirebirdIBDAC db;
    db.UserName = QStringLiteral("SYSDBA");
    db.UseUnicode = true;
    db.DBFileName = args[2];
    if (!db.Connect()) {
        std::fprintf(stderr, "connect: %s\n", qUtf8Printable(db.LastError()));
        return 3;
    }
    if (args[1] == QStringLiteral("insert")) {
        if (!db.EXECQueryWithParameters(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES (:NAME)"), {args[3]}))
            return 4;
        std::printf("%lld\n", static_cast<long long>(db.RecordsCount(QStringLiteral("ITEMS"))));
        return 0;
    }
    if (args[1] == QStringLiteral("event")) {
        db.GenerateEvent(args[3]);
        return 0;
    }
    return 2;
}
