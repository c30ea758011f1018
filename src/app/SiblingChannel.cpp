/*
 * Passes short texts between programs of one user over a local socket, one text per connection.
 * Start() checks the folder, clears a dead socket and listens; onNewConnection() then filters each
 * caller and gathers its frame until it is complete. Send() is the blocking counterpart: it
 * connects, checks the peer, writes the frame and waits for "OK". Both ends share the framing, a
 * 4-byte big-endian length followed by UTF-8 bytes.
 */
#include "SiblingChannel.h"

#include "AppFolders.h"
#include "LogDebug.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace {
// Limits the text without its 4-byte prefix: a length of 65536 is accepted, 65537 is not.
constexpr qint64 kMaxMessage = 64 * 1024;
// The program at the other end runs as the same user.
bool peerIsSameUser(const QLocalSocket* fSocket) {
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    const int fd = int(fSocket->socketDescriptor());
    // The kernel supplies these credentials, so the peer cannot simply claim a user id. A socket
    // without a descriptor counts as a stranger.
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == geteuid();
}

// The folder of a socket is the user's own and no one else writes in it (nor
// could replace the socket with one of theirs).
bool ownSocketFolder(const QString& fSocket) {
    QString why;
    if (quorvel::IsOwnFolder(QFileInfo(fSocket).absolutePath(), false, &why))
        return true;
    quorvel::DebugTrace(QStringLiteral("Sibling socket refused: ") + why);
    return false;
}
} // namespace

TSiblingServer::TSiblingServer(QObject* fParent) : QObject(fParent) {}

TSiblingServer::~TSiblingServer() {
    if (oServer)
        oServer->close();
}

QString TSiblingServer::SocketPath() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !quorvel::IsOwnFolder(dir, false)) {
        QString why;
        dir = quorvel::PrivateTempFolder(QStringLiteral("quorvel"), &why);
        if (dir.isEmpty()) {
            quorvel::DebugTrace(QStringLiteral("Sibling socket folder refused: ") + why);
            return QString();
        }
    }
    return quorvel::WithTrailingSlash(dir) + QLatin1String(quorvel::kAppName) + QStringLiteral("-player");
}

bool TSiblingServer::Listening() const { return oServer && oServer->isListening(); }

bool TSiblingServer::Start(const QString& fPath) {
    const QString path = fPath.isEmpty() ? SocketPath() : fPath;
    if (path.isEmpty() || !ownSocketFolder(path))
        return false;
    if (QFile::exists(path)) {
        // The file alone does not tell a live server from a leftover, only a connection does.
        // Removing it unprobed would cut a running program off from its callers.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(300)) {
            quorvel::DebugTrace(QStringLiteral("Another program listens on %1").arg(path));
            return false;
        }
        QLocalServer::removeServer(path); // left behind by a program that ended badly
    }
    oServer = new QLocalServer(this);
    // Must come before listen(), which applies the access option when it creates the socket.
    oServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!oServer->listen(path)) {
        quorvel::DebugTrace(QStringLiteral("Cannot listen on %1: %2").arg(path, oServer->errorString()));
        return false;
    }
    connect(oServer, &QLocalServer::newConnection, this, &TSiblingServer::onNewConnection);
    return true;
}

void TSiblingServer::onNewConnection() {
    // One signal may cover several waiting connections, so the queue is emptied.
    while (QLocalSocket* s = oServer->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (!peerIsSameUser(s)) {
            quorvel::DebugTrace(QStringLiteral("Sibling message refused: other user"));
            s->abort();
            s->deleteLater();
            continue;
        }
        if (oConnections >= oMaxConnections) {
            quorvel::DebugTrace(QStringLiteral("Sibling message refused: too many connections"));
            s->abort();
            s->deleteLater();
            continue;
        }
        ++oConnections;
        // Tied to destruction, which happens once per socket, so each increment is matched by one
        // decrement.
        connect(s, &QObject::destroyed, this, [this] { --oConnections; });
        // A connection that does not bring its message in time is dropped.
        QTimer::singleShot(oIdleMs, s, [s] {
            // The socket is the timer's context object, so this does not run once it has been
            // destroyed.
            s->abort();
            s->deleteLater();
        });
        // Shared with the lambda so that it outlives this call; a frame may arrive over several
        // readyRead signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QLocalSocket::readyRead, this, [this, s, buffer] {
            buffer->append(s->readAll());
            if (buffer->size() < 4)
                return;
            const quint32 len = qFromBigEndian<quint32>(buffer->constData());
            // Checked before the sum below, which keeps 4 + len from wrapping round. "ReConnect"
            // has length 9, so the text is taken once 13 bytes are there.
            if (len > kMaxMessage) {
                s->abort();
                return;
            }
            if (buffer->size() < qsizetype(4 + len))
                return;
            const QString text = QString::fromUtf8(buffer->mid(4, len));
            buffer->clear();
            s->write("OK");
            s->flush();
            s->disconnectFromServer();
            // Emitted after the answer, so "OK" means received, not acted upon, and a slow handler
            // does not delay the sender.
            emit MessageReceived(text);
        });
    }
}

// Blocks the caller. The timeout applies to each wait separately, so the whole call can take
// longer than fTimeoutMs.
bool TSiblingServer::Send(const QString& fText, const QString& fPath, int fTimeoutMs) {
    const QString path = fPath.isEmpty() ? SocketPath() : fPath;
    if (path.isEmpty() || !ownSocketFolder(path))
        return false;
    QLocalSocket s;
    s.connectToServer(path);
    if (!s.waitForConnected(fTimeoutMs))
        return false;
    // The text goes only to a program of the same user.
    if (!peerIsSameUser(&s)) {
        quorvel::DebugTrace(QStringLiteral("Sibling message not sent: the program at %1 runs as another user")
                                .arg(path));
        return false;
    }
    const QByteArray payload = fText.toUtf8();
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    s.write(frame);
    if (!s.waitForBytesWritten(fTimeoutMs))
        return false;
    QByteArray answer;
    // The two bytes may come apart; a timeout or disconnection ends the loop, and a lone "O"
    // counts as failure.
    while (answer.size() < 2 && s.waitForReadyRead(fTimeoutMs))
        answer += s.readAll();
    return answer.startsWith("OK");
}
