/*
 * Links the player controller to the desktop's media controls in both directions. Controller
 * signals become PropertiesChanged messages or Seeked signals, while requests from the bus are
 * checked, converted from microseconds to milliseconds and passed to the controller. The
 * controller stays the source of state; kept here are only the registration, the cover file, and
 * the last track and position seen. Register must succeed before property changes are sent or
 * covers are written.
 */
#include "AppFolders.h"
#include "mpris/MprisService.h"

#include "LogDebug.h"
#include "PlayerController.h"
#include "TrackReader.h"
#include "mpris/MprisAdaptors.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// The xesam artist and composer fields are lists of strings, so blank text must give an empty list
// rather than a list holding one blank name. Other text is passed on untrimmed.
QStringList nonEmpty(const QString& fText) {
    return fText.trimmed().isEmpty() ? QStringList() : QStringList{fText};
}
} // namespace

TMprisService::TMprisService(TPlayerController& fController, QObject* fParent)
    : QObject(fParent), oController(fController), oBus(QString()) {
    // Registration with ExportAdaptors finds the adaptors as children of this object, so they must
    // be parented to it; the parent also deletes them.
    new TMprisRootAdaptor(this);
    new TMprisPlayerAdaptor(this);
    connect(&oController, &TPlayerController::StateChanged, this, [this] {
        propertiesChanged({{QStringLiteral("PlaybackStatus"), PlaybackStatus()},
                           {QStringLiteral("CanPlay"), !oController.Player().Table().IsEmpty()},
                           {QStringLiteral("CanPause"), !oController.Player().Table().IsEmpty()}});
    });
    connect(&oController, &TPlayerController::TrackChanged, this,
            [this](int fRecNo, const TTrackRecNo&) { onTrackChanged(fRecNo); });
    connect(&oController, &TPlayerController::LoopModeChanged, this, [this] {
        propertiesChanged({{QStringLiteral("LoopStatus"), LoopStatus()}});
    });
    connect(&oController, &TPlayerController::VolumeChanged, this, [this] {
        propertiesChanged({{QStringLiteral("Volume"), Volume()}});
    });
    connect(&oController, &TPlayerController::QueueChanged, this, [this](const TQueueChange& fChange) {
        const bool any = fChange.Count > 0;
        QVariantMap changed{{QStringLiteral("CanGoNext"), any},
                            {QStringLiteral("CanGoPrevious"), any},
                            {QStringLiteral("CanPlay"), any},
                            {QStringLiteral("CanPause"), any}};
        // Shuffle is read from the name of the active index, so a reordering can change it.
        if (fChange.Kind == TQueueChange::Reordered)
            changed.insert(QStringLiteral("Shuffle"), Shuffle());
        propertiesChanged(changed);
    });
    connect(&oController, &TPlayerController::PositionChanged, this, &TMprisService::onPosition);
}

TMprisService::~TMprisService() {
    // The bus name and object are given back only if Register obtained them; the cover file is
    // removed in any case.
    if (oRegistered) {
        oBus.unregisterObject(QString::fromLatin1(kObjectPath));
        oBus.unregisterService(QString::fromLatin1(kServiceName));
    }
    if (!oArtFile.isEmpty())
        QFile::remove(oArtFile);
}

bool TMprisService::Register(const QDBusConnection& fBus) {
    if (!fBus.isConnected()) {
        quorvel::DebugTrace(
            QStringLiteral("Desktop media controls: no session bus (%1)").arg(fBus.lastError().message()));
        return false;
    }
    oBus = fBus;
    // The object goes up before the name is claimed, so a client that sees the name appear already
    // finds the object behind it.
    if (!oBus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors) ||
        !oBus.registerService(QString::fromLatin1(kServiceName))) {
        quorvel::DebugTrace(QStringLiteral("Desktop media controls: cannot register %1 (%2)")
                                .arg(QString::fromLatin1(kServiceName), oBus.lastError().message()));
        // The name may have failed after the object was registered, so the object is withdrawn to
        // leave nothing half exported. oRegistered stays false, which keeps propertiesChanged
        // silent.
        oBus.unregisterObject(QString::fromLatin1(kObjectPath));
        return false;
    }
    oRegistered = true;
    return true;
}

QString TMprisService::PlaybackStatus() const {
    switch (oController.State()) {
    case bspPlaying:
    // A loaded track is already reported as playing; states not listed here count as stopped.
    case bspLoaded:
        return QStringLiteral("Playing");
    case bspPaused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

QString TMprisService::LoopStatus() const {
    switch (oController.LoopMode()) {
    case eloopAll:
        return QStringLiteral("Playlist");
    case eloopOne:
        return QStringLiteral("Track");
    default:
        return QStringLiteral("None");
    }
}

// Unknown strings match no branch and leave the loop mode as it was.
void TMprisService::SetLoopStatus(const QString& fStatus) {
    if (fStatus == QLatin1String("Playlist"))
        oController.SetLoopMode(eloopAll);
    else if (fStatus == QLatin1String("Track"))
        oController.SetLoopMode(eloopOne);
    else if (fStatus == QLatin1String("None"))
        oController.SetLoopMode(eloopNone);
}

// There is no separate shuffle flag: an index name beginning with "NDXRandom", in any letter case,
// means shuffled.
bool TMprisService::Shuffle() const {
    return oController.Player().IndexName().startsWith(QStringLiteral("NDXRandom"), Qt::CaseInsensitive);
}

void TMprisService::SetShuffle(bool fOn) {
    // Without this test, a client writing true twice would randomize the queue again.
    if (fOn == Shuffle())
        return;
    if (fOn)
        oController.Randomize(erndAll);
    else
        oController.SetOrder(erstIPosition);
}

double TMprisService::Volume() const {
    return double(oController.Volume()) / TPlayerController::kMaxVolume;
}

void TMprisService::SetVolume(double fVolume) {
    // NaN would pass through clamp unchanged and has no defined integer result, so non-finite
    // values are ignored. Others are limited first: 1.7 becomes 1.0 and gives kMaxVolume.
    if (std::isfinite(fVolume))
        oController.SetVolume(
            int(std::lround(std::clamp(fVolume, 0.0, 1.0) * TPlayerController::kMaxVolume)));
}

qlonglong TMprisService::Position() const {
    return oController.CurrentRecNo() > 0 ? oController.PositionMs() * 1000 : 0;
}

QString TMprisService::trackId(int fRecNo) const {
    return QStringLiteral("/org/mpris/MediaPlayer2/QuorvelPlayLite/track/%1").arg(fRecNo);
}

QVariantMap TMprisService::Metadata() const {
    const int recNo = oController.CurrentRecNo();
    if (recNo <= 0)
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral(
                                                      "/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
    const TTrackRecNo& t = oController.Player().PlayingTrackInfo();
    // The track's Duration is a fraction of a day and serves when the controller has no length
    // yet: 0.0025 * 86400000 = 216000 ms, or 3:36, sent as 216000000 microseconds.
    qint64 lengthMs = oController.DurationMs();
    if (lengthMs <= 0)
        lengthMs = std::llround(t.Duration * 86400000.0);
    QVariantMap m{{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId(recNo)))},
                  {QStringLiteral("mpris:length"), qlonglong(lengthMs * 1000)},
                  {QStringLiteral("xesam:title"), t.Title},
                  {QStringLiteral("xesam:artist"), nonEmpty(t.Artist)},
                  {QStringLiteral("xesam:album"), t.Album},
                  {QStringLiteral("xesam:composer"), nonEmpty(t.Composer)},
                  {QStringLiteral("xesam:url"), QUrl::fromLocalFile(t.FilePath).toString()}};
    if (t.TrackNumber > 0)
        m.insert(QStringLiteral("xesam:trackNumber"), t.TrackNumber);
    // The record number must match, because the controller may already be on a new track while
    // oArtFile still holds the previous cover.
    if (!oArtFile.isEmpty() && oLastRecNo == recNo)
        m.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(oArtFile).toString());
    return m;
}

// The playing track's cover as a file the desktop can read.
QString TMprisService::writeArt(int fRecNo) {
    // At most one cover file is kept, so the old one goes first; if a later step fails, oArtFile
    // stays empty and Metadata omits the art.
    if (!oArtFile.isEmpty())
        QFile::remove(oArtFile);
    oArtFile.clear();
    if (fRecNo <= 0)
        return {};
    const TTrackRecNo& t = oController.Player().PlayingTrackInfo();
    QByteArray data = ReadEmbeddedPicture(t.FilePath);
    // The row's thumbnail stands in only when the file has no embedded picture.
    if (data.isEmpty())
        if (const TPlayerRow* row = oController.Player().Table().Find(fRecNo))
            data = row->Thumbnail;
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return {};
    // The record number in the name gives each track its own art URL, so a client can tell that
    // the picture changed.
    const QString file = quorvel::CacheFolder() + QStringLiteral("mpris-cover-%1.png").arg(fRecNo);
    if (image.save(file, "PNG"))
        oArtFile = file;
    return oArtFile;
}

void TMprisService::onTrackChanged(int fRecNo) {
    // This and writeArt come before Metadata, which compares oLastRecNo and reads oArtFile to
    // decide on the art URL.
    oLastRecNo = fRecNo;
    // -1 means no position seen yet, so the new track's first report is not taken for a seek.
    oLastPositionMs = -1;
    if (oRegistered)
        writeArt(fRecNo);
    propertiesChanged({{QStringLiteral("Metadata"), Metadata()}});
}

void TMprisService::onPosition(qint64 fElapsedMs, qint64) {
    // A jump away from where the timer would be is a seek.
    const qint64 expected = oLastPositionMs < 0 ? fElapsedMs : oLastPositionMs + TPlayerController::kTimerMs;
    // Normal playback advances by about kTimerMs per report. A deviation of more than 1500 ms
    // either way counts as a jump; smaller ones are treated as timer jitter.
    if (oLastPositionMs >= 0 && std::llabs(fElapsedMs - expected) > 1500)
        emit Seeked(fElapsedMs * 1000);
    oLastPositionMs = fElapsedMs;
}

void TMprisService::SeekBy(qlonglong fMicroseconds) {
    if (oController.CurrentRecNo() <= 0)
        return;
    // The offset may be negative: at 10000 ms, an offset of -15000000 gives -5000, which is raised
    // to 0 below. Reaching or passing the end moves to the next track instead.
    const qint64 target = oController.PositionMs() + fMicroseconds / 1000;
    if (target >= oController.DurationMs()) {
        oController.Next();
        return;
    }
    oController.Seek(std::max<qint64>(0, target));
}

void TMprisService::SetPosition(const QString& fTrackId, qlonglong fMicroseconds) {
    const int recNo = oController.CurrentRecNo();
    // The track id guards against late requests: a client still holding the id of track 7 must not
    // move track 8. Positions outside the track are ignored, not clamped; exactly the full length
    // is accepted.
    if (recNo <= 0 || fTrackId != trackId(recNo) || fMicroseconds < 0 ||
        fMicroseconds / 1000 > oController.DurationMs())
        return;
    oController.Seek(fMicroseconds / 1000);
}

bool TMprisService::OpenUri(const QString& fUri) {
    const QUrl url(fUri);
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile())
        return false;
    // The controller calls below do not say which rows they add, so the record numbers are noted
    // beforehand and compared afterwards. This relies on the rows being in the table when those
    // calls return.
    const std::vector<int> before = oController.Player().Table().Order();
    const QSet<int> old(before.begin(), before.end());
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("m3u") || ext == QLatin1String("m3u8") || ext == QLatin1String("xml"))
        oController.LoadPlayList(path, false);
    else
        oController.AddDraggedPaths({path});
    // The first new row in queue order is played, so a playlist starts at its first added track.
    // If nothing was added, the result is false.
    for (int recNo : oController.Player().Table().Order())
        if (!old.contains(recNo))
            return oController.PlayRow(recNo);
    return false;
}

void TMprisService::propertiesChanged(const QVariantMap& fChanged) {
    if (!oRegistered)
        return;
    // Qt does not send PropertiesChanged for adaptor properties, so the message is built by hand.
    // Its arguments are the interface name, the changed values and the list of invalidated names,
    // which stays empty because values are always included.
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kPlayerInterface) << fChanged << QStringList();
    oBus.send(signal);
}
