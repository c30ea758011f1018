/*
 * Hands the queue to another program by saving it as a playlist file and starting the configured
 * command with that file as its last argument. PlaceTracksAndPlay is the entry for adding tracks:
 * it either leaves placing and playing to the controller or edits the queue and then calls
 * SendQueueToExternalPlayer. Failures there are shown to the user and returned as false.
 */
#include "AppFolders.h"
#include "player/ExternalPlayer.h"

#include "Player.h"
#include "Settings.h"
#include "Translate.h"
#include "UserMessages.h"
#include "player/PlayerTexts.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

TExternalCommand ExternalPlayerCommand(const QString& fSetting, const QString& fPlaylist) {
    // Splits on spaces but keeps double-quoted parts together: "/opt/my player/run" --new gives
    // that path as the program and --new as an argument. The playlist is added as a separate
    // argument, so spaces in its path need no quoting.
    QStringList parts = QProcess::splitCommand(fSetting.trimmed());
    if (parts.isEmpty())
        return {};
    TExternalCommand c;
    c.Program = parts.takeFirst();
    c.Arguments = parts;
    c.Arguments << fPlaylist;
    return c;
}

QString ExternalPlaylistFile() {
    return quorvel::CacheFolder() + QStringLiteral("ExternalPlayer.m3u8");
}

bool SendQueueToExternalPlayer(TPlayer& fPlayer, const QString& fSetting) {
    RegisterPlayerTexts();
    const QString playlist = ExternalPlaylistFile();
    const TExternalCommand command = ExternalPlayerCommand(fSetting, playlist);
    // The command and the queue are checked before saving, so a refusal leaves the previous
    // playlist file as it was.
    if (!command.IsValid()) {
        quorvel::ShowInformation(
            quorvel::TrText("No external player is set: choose one in the settings (explay)."));
        return false;
    }
    if (fPlayer.Table().IsEmpty()) {
        quorvel::ShowInformation(quorvel::TrText("The list is empty"));
        return false;
    }
    if (!fPlayer.SavePlayList(playlist, fPlayer.Flavor == ecdclassical)) {
        quorvel::ShowError(playlist + QLatin1Char('\r') + quorvel::TrText("Could not be saved"));
        return false;
    }
    // Started detached, the other player survives this program's exit. True means only that it was
    // launched; the playlist file is left in place for it to read.
    if (!QProcess::startDetached(command.Program, command.Arguments)) {
        quorvel::ShowError(quorvel::TrText("The external player could not be started") +
                           QStringLiteral(": ") + command.Program);
        return false;
    }
    return true;
}

void PlaceTracksAndPlay(TPlayerController& fController, const TQuorvelSettingsPlayer& fSettings,
                        const TTrackArray& fTracks, TPlayerController::TPlacement fWhere) {
    using TPlacement = TPlayerController::TPlacement;
    // Plain appending goes to the controller even when an external player is set, so it does not
    // launch anything.
    if (!fSettings.UseExternalPlayer || fWhere == TPlacement::Append) {
        fController.Enqueue(fTracks, fWhere);
        return;
    }
    switch (fWhere) {
    case TPlacement::Now:
        fController.Clear();
        fController.AddTracksBegin(fTracks);
        break;
    case TPlacement::First:
        fController.AddTracksBegin(fTracks);
        break;
    case TPlacement::Next:
        fController.AddTracksNext(fTracks);
        break;
    case TPlacement::Last:
    case TPlacement::Append:
        fController.AddTracksEnd(fTracks);
        break;
    }
    // The whole queue is sent, not just the new tracks. The result is ignored because failures
    // have already been shown, and the tracks stay queued.
    SendQueueToExternalPlayer(fController.Player(), fSettings.ExternalPlayer);
}
