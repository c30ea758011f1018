// The sibling socket: a folder or a program of another user is refused, idle
// and surplus connections are dropped.
#include "SiblingChannel.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_app_sibling";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until fDone or fMs have passed; fDone's last answer.
template <class TCond> bool SpinUntil(TCond fDone, int fMs) {
    QDeadlineTimer deadline(fMs);
    while (!fDone() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return fDone();
}

} // namespace

TEST(SiblingChannel, SocketFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to give a folder to another user";
    App();
    TTestHome home;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/theirs");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
    TSiblingServer server;
    EXPECT_FALSE(server.Start(folder + QStringLiteral("/player")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/player")));
    EXPECT_FALSE(TSiblingServer::Send(QStringLiteral("Disconnect"), folder + QStringLiteral("/player"), 500));
    // A runtime folder of another user is not used either.
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    EXPECT_FALSE(TSiblingServer::SocketPath().startsWith(folder));
}

// The program listening is another user's (it bound the socket in the
// user's folder, then changed user before listening): nothing is sent to it.
TEST(SiblingChannel, NothingIsSentToAProgramOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run a listener as another user";
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/player");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, native.constData(), sizeof(addr.sun_path) - 1);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        [[maybe_unused]] ssize_t w = ::write(report[1], "L", 1);
        // One connection: whatever it brings is counted, then "OK" answered.
        const int c = ::accept(fd, nullptr, nullptr);
        char buf[256];
        long got = 0;
        for (long n; c >= 0 && (n = ::read(c, buf, sizeof(buf))) > 0;) {
            got += n;
            w = ::write(c, "OK", 2);
        }
        const char count = char(got > 0 ? 'D' : 'N');
        w = ::write(report[1], &count, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char state = 0;
    ASSERT_EQ(::read(report[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    EXPECT_FALSE(TSiblingServer::Send(QStringLiteral("/some/library.fdb"), path, 2000));
    char got = 0;
    EXPECT_EQ(::read(report[0], &got, 1), 1);
    EXPECT_EQ(got, 'N') << "the text reached the other user's program";
    ::close(report[0]);
    int status = 0;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
}

// A connection has five seconds to bring its text; eight are served at once.
TEST(SiblingChannel, IdleConnectionsTimeOutAndSurplusOnesAreRefused) {
    App();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/player");
    TSiblingServer server;
    ASSERT_TRUE(server.Start(path));
    QStringList received;
    QObject::connect(&server, &TSiblingServer::MessageReceived,
                     [&](const QString& fText) { received << fText; });

    constexpr int kServed = 8;
    QLocalSocket idle[kServed + 1];
    for (QLocalSocket& s : idle) {
        s.connectToServer(path);
        ASSERT_TRUE(s.waitForConnected(1000));
        SpinUntil([] { return false; }, 30); // accepted one after the other
    }
    auto closed = [](QLocalSocket& fSocket) {
        return fSocket.state() == QLocalSocket::UnconnectedState;
    };
    EXPECT_TRUE(SpinUntil([&] { return closed(idle[kServed]); }, 1000)) << "one connection too many";
    EXPECT_FALSE(closed(idle[0]));
    EXPECT_TRUE(SpinUntil(
        [&] { return std::all_of(std::begin(idle), std::end(idle), [&](QLocalSocket& s) { return closed(s); }); },
        8000))
        << "idle ones dropped";

    // Room again: a message is delivered.
    std::atomic<int> answered{-1};
    std::thread sender([&] { answered = TSiblingServer::Send(QStringLiteral("ReConnect"), path, 2000) ? 1 : 0; });
    EXPECT_TRUE(SpinUntil([&] { return answered.load() >= 0; }, 3000));
    sender.join();
    EXPECT_EQ(answered.load(), 1);
    EXPECT_EQ(received, QStringList{QStringLiteral("ReConnect")});
}
