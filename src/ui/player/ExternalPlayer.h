#pragma once
// Handing the playing queue to an external player: the setting holds the
// program and its arguments (split like a command line, never run through a
// shell); the queue goes as an M3U8 file in the user's cache folder, given as
// the last argument.
#include "PlayerController.h"

#include <QString>
#include <QStringList>

class TPlayer;
class TQuorvelSettingsPlayer;

struct TExternalCommand {
    QString Program;
    QStringList Arguments;
    bool IsValid() const { return !Program.isEmpty(); }
};

// The command for a setting and a playlist file; invalid when the setting is blank.
TExternalCommand ExternalPlayerCommand(const QString& fSetting, const QString& fPlaylist);
// $XDG_CACHE_HOME/QuorvelLite/ExternalPlayer.m3u8 (the folder made).
QString ExternalPlaylistFile();
// Writes the queue and starts the player. A blank setting tells the user to
// set one and starts nothing; false when nothing was started.
bool SendQueueToExternalPlayer(TPlayer& fPlayer, const QString& fSetting);
// A play command of the lists (browser, gallery): the tracks placed in the
// queue as fWhere says; then, when the settings send playback to the external
// player, the queue goes to it and the own engine starts nothing; otherwise
// the engine starts as the placement says. Append starts nothing either way.
void PlaceTracksAndPlay(TPlayerController& fController, const TQuorvelSettingsPlayer& fSettings,
                        const TTrackArray& fTracks, TPlayerController::TPlacement fWhere);
