#pragma once
// Text messages between the programs of the suite ("Disconnect", "ReConnect"
// or a library path): a local socket in the user's runtime folder, reachable
// by the same user only. One UTF-8 text per connection, framed by its length;
// the receiver answers "OK".
#include <QObject>
#include <QString>

class QLocalServer;

class TSiblingServer : public QObject {
    Q_OBJECT
public:
    explicit TSiblingServer(QObject* fParent = nullptr);
    ~TSiblingServer() override;

    // Starts listening on SocketPath(); false when another live program
    // already listens there or the socket cannot be made.
    bool Start(const QString& fPath = QString());
    bool Listening() const;

    // $XDG_RUNTIME_DIR/QuorvelLite-player (or a folder of the user's own in
    // the temporary folder when the runtime folder is not set).
    static QString SocketPath();

    // Sends one text to the program listening at fPath; true when it answered.
    static bool Send(const QString& fText, const QString& fPath = QString(), int fTimeoutMs = 3000);

signals:
    void MessageReceived(const QString& fText);

private:
    void onNewConnection();
    QLocalServer* oServer = nullptr;
};
