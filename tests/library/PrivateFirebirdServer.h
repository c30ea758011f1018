/*
 * Construction does all the work: it looks up a binary, picks a port, writes the root folder, has
 * isql-fb make the security database there, then launches the server and waits until it takes
 * connections. A failed step ends the sequence, so callers check Running() after construction. The
 * server and isql-fb find the same root through the environment both are given. Destruction stops
 * the process but leaves the root folder to the caller.
 */
#pragma once
// A Firebird server of the test's own: Debian's server binary run with a
// private root (firebird.conf with a free port on 127.0.0.1, its own
// security database whose SYSDBA password the caller sets, its own lock
// folder), never the system's service. Shared by the server tests and the
// server benchmark (header only: neither links the other).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef QUORVEL_FIREBIRD_HOME
// Where writeRoot() finds the plugins, character sets and messages it links into the private root;
// a build may define another path.
#define QUORVEL_FIREBIRD_HOME "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace libtest {

class TPrivateFirebirdServer {
public:
    // fFolder: an empty folder of the caller's (root, lock folder, log).
    // fBuildDir: where tools/setup.sh extracts the server binary when the
    // server package is not installed (BUILD_DIR/firebird-server/).
    TPrivateFirebirdServer(const QString& fFolder, const QString& fPassword, const QString& fBuildDir)
        : oRoot(fFolder + QStringLiteral("/fbroot/")), oPassword(fPassword) {
        oBinary = findBinary(fBuildDir);
        if (oBinary.isEmpty()) {
            oError = QStringLiteral("no Firebird server binary (install firebird3.0-server, run tools/setup.sh "
                                    "or set QUORVEL_FIREBIRD_SERVER)");
            return;
        }
        oPort = freePort();
        // The order matters: firebird.conf records the port, and isql-fb needs the finished root.
        // The || stops at the first step that fails.
        if (oPort <= 0 || !writeRoot() || !makeSecurityDatabase())
            return;
        Start();
    }
    ~TPrivateFirebirdServer() { Stop(); }
    // One object owns one process, port and root; a copy would stop the same server twice.
    TPrivateFirebirdServer(const TPrivateFirebirdServer&) = delete;
    TPrivateFirebirdServer& operator=(const TPrivateFirebirdServer&) = delete;

    bool Running() const { return oProcess.state() == QProcess::Running && oError.isEmpty(); }
    // Why the server does not run.
    QString Error() const { return oError; }
    int Port() const { return oPort; }
    // "localhost/port": the server part of its databases' names.
    QString Server() const { return QStringLiteral("localhost/%1").arg(oPort); }
    // The name by which clients reach the database file fPath of the server.
    QString PathOf(const QString& fPath) const { return Server() + QLatin1Char(':') + fPath; }

    // May be called again after Stop(): root, port and security database are reused, so clients
    // keep the same server name. It relies on the constructor having made them.
    bool Start() {
        if (Running())
            return true;
        oError.clear();
        oProcess.setProcessEnvironment(environment());
        oProcess.setProcessChannelMode(QProcess::MergedChannels);
        // Merged channels send the error output here too. The file is truncated at each start, so
        // it holds the latest run only.
        oProcess.setStandardOutputFile(oRoot + QStringLiteral("server.out"));
        oProcess.start(oBinary, {});
        if (!oProcess.waitForStarted(5000)) {
            oError = QStringLiteral("the server does not start: ") + oProcess.errorString();
            return false;
        }
        // A started process does not listen at once, so the port is polled: 200 tries with 50 ms
        // pauses, about 10 seconds.
        for (int i = 0; i < 200; ++i) {
            if (accepts())
                return true;
            if (oProcess.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        oError = QStringLiteral("the server does not listen on port %1 (see %2server.out)").arg(oPort).arg(oRoot);
        // Stop() leaves oError alone, so the message set above survives for Error().
        Stop();
        return false;
    }
    void Stop() {
        if (oProcess.state() == QProcess::NotRunning)
            return;
        // The polite request comes first, giving the server up to 10 seconds to shut down; only
        // then is it killed.
        oProcess.terminate();
        if (!oProcess.waitForFinished(10000)) {
            oProcess.kill();
            oProcess.waitForFinished(5000);
        }
    }

private:
    static QString findBinary(const QString& fBuildDir) {
        // The first executable wins, so the environment variable overrides both paths. Unset, it
        // gives an empty string, which the loop skips.
        const QStringList candidates = {qEnvironmentVariable("QUORVEL_FIREBIRD_SERVER"),
                                        fBuildDir + QStringLiteral("/firebird-server/usr/sbin/firebird"),
                                        QStringLiteral("/usr/sbin/firebird")};
        for (const QString& c : candidates)
            if (!c.isEmpty() && QFileInfo(c).isExecutable())
                return c;
        return {};
    }
    static int freePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so sin_port is 0 and bind() lets the kernel choose a free port, which
        // getsockname() then reads back. The socket never listens or connects, so closing it frees
        // the port at once for the server.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        int port = -1;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }
    // A completed TCP connection is enough; no login is tried.
    bool accepts() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(oPort));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        ::close(s);
        return ok;
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Added to the inherited environment, so PATH still serves to find isql-fb.
        env.insert(QStringLiteral("FIREBIRD"), oRoot);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), oRoot + QStringLiteral("lock/"));
        return env;
    }
    bool fail(const QString& fWhy) {
        oError = fWhy;
        return false;
    }
    bool writeRoot() {
        if (!QDir().mkpath(oRoot + QStringLiteral("lock")))
            return fail(QStringLiteral("cannot make ") + oRoot);
        const QString security = oRoot + QStringLiteral("security3.fdb");
        QFile conf(oRoot + QStringLiteral("firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write ") + conf.fileName());
        conf.write(QStringLiteral("ServerMode = Super\nRemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\nUdfAccess = None\nExternalFileAccess = None\n")
                       .arg(oPort)
                       .arg(security)
                       .toUtf8());
        conf.close();
        QFile aliases(oRoot + QStringLiteral("databases.conf"));
        if (!aliases.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write ") + aliases.fileName());
        aliases.write(QStringLiteral("security.db = %1\n").arg(security).toUtf8());
        aliases.close();
        const QString home = QStringLiteral(QUORVEL_FIREBIRD_HOME);
        // QFile::link() does not replace an existing name, hence the need for an empty folder.
        for (const char* item : {"plugins", "intl", "firebird.msg", "plugins.conf"})
            if (!QFile::link(home + QLatin1Char('/') + QLatin1String(item), oRoot + QLatin1String(item)))
                return fail(QStringLiteral("cannot link ") + QLatin1String(item));
        return true;
    }
    bool makeSecurityDatabase() {
        // The embedded engine of isql makes it, with SYSDBA's password.
        QProcess isql;
        isql.setProcessEnvironment(environment());
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
        if (!isql.waitForStarted(5000))
            return fail(QStringLiteral("isql-fb does not start"));
        QString password = oPassword;
        // SQL writes a quote inside a literal twice: Pw'9-server is sent as Pw''9-server and
        // stored with one quote.
        password.replace(QLatin1Char('\''), QStringLiteral("''"));
        // One arg() call fills both places in a single pass, so a "%2" within the folder's path is
        // not taken for the password's place.
        isql.write(QStringLiteral("CREATE DATABASE '%1security3.fdb' USER SYSDBA;\n"
                                  "CREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n")
                       .arg(oRoot, password)
                       .toUtf8());
        isql.closeWriteChannel();
        if (!isql.waitForFinished(30000) || isql.exitCode() != 0)
            return fail(QStringLiteral("the security database cannot be made: ") +
                        QString::fromUtf8(isql.readAll()));
        return true;
    }

    // Ends with a slash; file names are appended directly.
    QString oRoot;
    QString oPassword;
    QString oBinary;
    QString oError;
    int oPort = -1;
    QProcess oProcess;
};

} // namespace libtest
