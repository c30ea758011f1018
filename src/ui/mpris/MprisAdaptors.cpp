/*
 * Exposes the player on the desktop's media control bus by passing calls on, with no playback
 * state of its own. Properties, seeking and opening go to the service, while transport commands go
 * straight to its controller. In the other direction, the service's Seeked signal is repeated by
 * the player adaptor.
 */
#include "mpris/MprisAdaptors.h"

#include "PlayerController.h"
#include "mpris/MprisService.h"

// The service is both the parent and the target of the calls, so it owns the adaptor and deletes
// it when it is destroyed.
TMprisRootAdaptor::TMprisRootAdaptor(TMprisService* fService)
    : QDBusAbstractAdaptor(fService), oService(fService) {}

QStringList TMprisRootAdaptor::SupportedMimeTypes() const {
    return {QStringLiteral("audio/flac"),     QStringLiteral("audio/mpeg"),     QStringLiteral("audio/mp4"),
            QStringLiteral("audio/x-wav"),    QStringLiteral("audio/x-aiff"),   QStringLiteral("audio/x-ape"),
            QStringLiteral("audio/x-ms-wma"), QStringLiteral("audio/x-mpegurl")};
}

// Only passes the request on as a signal of the service; no window is touched here.
void TMprisRootAdaptor::Raise() {
    emit oService->RaiseRequested();
}

TMprisPlayerAdaptor::TMprisPlayerAdaptor(TMprisService* fService)
    : QDBusAbstractAdaptor(fService), oService(fService) {
    // Clients on the bus receive the adaptor's signals, so the service's own has to be relayed.
    connect(fService, &TMprisService::Seeked, this, &TMprisPlayerAdaptor::Seeked);
}

QString TMprisPlayerAdaptor::PlaybackStatus() const {
    return oService->PlaybackStatus();
}

QString TMprisPlayerAdaptor::LoopStatus() const {
    return oService->LoopStatus();
}

void TMprisPlayerAdaptor::SetLoopStatus(const QString& fStatus) {
    oService->SetLoopStatus(fStatus);
}

bool TMprisPlayerAdaptor::Shuffle() const {
    return oService->Shuffle();
}

void TMprisPlayerAdaptor::SetShuffle(bool fOn) {
    oService->SetShuffle(fOn);
}

QVariantMap TMprisPlayerAdaptor::Metadata() const {
    return oService->Metadata();
}

double TMprisPlayerAdaptor::Volume() const {
    return oService->Volume();
}

void TMprisPlayerAdaptor::SetVolume(double fVolume) {
    oService->SetVolume(fVolume);
}

qlonglong TMprisPlayerAdaptor::Position() const {
    return oService->Position();
}

// Depends only on the queue holding something, not on the place in it: it stays true on the last
// title.
bool TMprisPlayerAdaptor::CanGoNext() const {
    return !oService->Controller().Player().Table().IsEmpty();
}

bool TMprisPlayerAdaptor::CanPlay() const {
    return !oService->Controller().Player().Table().IsEmpty();
}

void TMprisPlayerAdaptor::Next() {
    oService->Controller().Next();
}

void TMprisPlayerAdaptor::Previous() {
    oService->Controller().Previous();
}

void TMprisPlayerAdaptor::Pause() {
    oService->Controller().Pause();
}

void TMprisPlayerAdaptor::PlayPause() {
    oService->Controller().PlayPause();
}

void TMprisPlayerAdaptor::Stop() {
    oService->Controller().Stop();
}

void TMprisPlayerAdaptor::Play() {
    oService->Controller().Play();
}

void TMprisPlayerAdaptor::Seek(qlonglong Offset) {
    oService->SeekBy(Offset);
}

// The service gets the track's object path as a plain string, together with the position
// unchanged.
void TMprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    oService->SetPosition(TrackId.path(), Position);
}

void TMprisPlayerAdaptor::OpenUri(const QString& Uri) {
    oService->OpenUri(Uri);
}
