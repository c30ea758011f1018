#pragma once
// Desktop media controls: the player on the session bus as
// org.mpris.MediaPlayer2.QuorvelPlayLite, with the MediaPlayer2 and
// MediaPlayer2.Player interfaces over the same queue and engine the panel
// uses. Media keys, playerctl and desktop widgets then drive the program.
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

class TPlayerController;

class TMprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.QuorvelPlayLite";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    explicit TMprisService(TPlayerController& fController, QObject* fParent = nullptr);
    ~TMprisService() override;

    // Registers the service on fBus (the session bus by default). Without a
    // bus: one line in the debug trace, false, nothing else changes.
    bool Register(const QDBusConnection& fBus = QDBusConnection::sessionBus());
    bool IsRegistered() const { return oRegistered; }

    TPlayerController& Controller() const { return oController; }
    // The values of the Player interface's properties.
    QString PlaybackStatus() const;
    QString LoopStatus() const;
    void SetLoopStatus(const QString& fStatus);
    bool Shuffle() const;
    void SetShuffle(bool fOn);
    double Volume() const;
    void SetVolume(double fVolume);
    qlonglong Position() const;
    QVariantMap Metadata() const;
    // Adds a file:// audio file or playlist to the queue and plays it.
    bool OpenUri(const QString& fUri);
    void SetPosition(const QString& fTrackId, qlonglong fMicroseconds);
    void SeekBy(qlonglong fMicroseconds);

signals:
    // Raise was asked for (the main window comes to the front).
    void RaiseRequested();
    void Seeked(qlonglong fMicroseconds);

private:
    void propertiesChanged(const QVariantMap& fChanged);
    void onTrackChanged(int fRecNo);
    void onPosition(qint64 fElapsedMs, qint64 fTotalMs);
    QString trackId(int fRecNo) const;
    QString writeArt(int fRecNo);

    TPlayerController& oController;
    QDBusConnection oBus;
    bool oRegistered = false;
    QString oArtFile;
    qint64 oLastPositionMs = -1;
    int oLastRecNo = -1;
};
