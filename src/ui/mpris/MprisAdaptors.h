/*
 * Publishes a media player on D-Bus: Qt exposes the Q_PROPERTY entries as bus properties, the
 * public slots as methods and the signals as bus signals. Both adaptors hang on one TMprisService,
 * which creates them in its constructor and holds the player state. Member names and signatures
 * are the bus contract, so renaming one changes what clients see. No property has a NOTIFY signal;
 * the service announces changes itself through propertiesChanged.
 */
#pragma once
// The two MPRIS interfaces as Qt D-Bus adaptors of TMprisService.
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

class TMprisService;

// The application-level interface. Clients learn that they may raise the window but not quit the
// program, and that "file" is the one URI scheme taken, in step with the isLocalFile test in
// TMprisService::OpenUri.
class TMprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit TMprisRootAdaptor(TMprisService* fService);
    bool CanQuit() const { return false; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("QuorvelPlayLite"); }
    QString DesktopEntry() const { return QStringLiteral("QuorvelPlayLite"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const;

public slots:
    void Raise();
    // Deliberately empty to agree with CanQuit; the interface still requires the method to exist.
    void Quit() {}

private:
    TMprisService* oService;
};

// The transport interface. Its times are in microseconds while the controller counts milliseconds;
// TMprisService converts between the two.
class TMprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit TMprisPlayerAdaptor(TMprisService* fService);
    QString PlaybackStatus() const;
    QString LoopStatus() const;
    void SetLoopStatus(const QString& fStatus);
    // MinimumRate and MaximumRate read this too, so 1.0 is the whole range offered, and SetRate
    // drops whatever is written.
    double Rate() const { return 1.0; }
    void SetRate(double) {}
    bool Shuffle() const;
    void SetShuffle(bool fOn);
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double fVolume);
    qlonglong Position() const;
    bool CanGoNext() const;
    // Shares the answer of CanGoNext, as the service's QueueChanged handler also sends one value
    // for both.
    bool CanGoPrevious() const { return CanGoNext(); }
    bool CanPlay() const;
    bool CanPause() const { return CanPlay(); }
    bool CanSeek() const { return true; }
    bool CanControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

signals:
    void Seeked(qlonglong Position);

private:
    TMprisService* oService;
};
