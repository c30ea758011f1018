#pragma once
// Text messages between the programs of the suite ("Disconnect", "ReConnect"
// or a library path): a local socket in the user's runtime folder, reachable
// by the same user only (both ends check the other's credentials, and the
// socket's folder must be the user's own). One UTF-8 text per connection,
// framed by its length; the receiver answers "OK". A connection that does not
// bring its text within a few seconds is dropped, and only a few are served
// at once.
#include <QObject>
#include <QString>

class QLocalServer;

class TSiblingServer : public QObject {
    Q_OBJECT
public:
    explicit TSiblingServer(QObject* fParent = nullptr);
    ~TSiblingServer() override;

    // Starts listening on SocketPath() (or fPath); false when another live
    // program already listens there, the socket cannot be made or its folder
    // is not the user's own (another user may write in it).
    bool Start(const QString& fPath = QString());
    bool Listening() const;

    // $XDG_RUNTIME_DIR/QuorvelLite-player, or /tmp/quorvel-<uid>/QuorvelLite-player
    // when the runtime folder is not set or not the user's own. Empty (and
    // traced) when that folder exists and is not the user's own private folder.
    static QString SocketPath();

    // Sends one text to the program listening at fPath; true when it answered.
    // Nothing is sent to a program of another user.
    static bool Send(const QString& fText, const QString& fPath = QString(), int fTimeoutMs = 3000);

signals:
    void MessageReceived(const QString& fText);

private:
    void onNewConnection();
    QLocalServer* oServer = nullptr;
    int oConnections = 0; // open now
    // A connection has this long to bring its text; this many are served at
    // once (further ones are refused).
    int oIdleMs = 5000;
    int oMaxConnections = 8;
};
