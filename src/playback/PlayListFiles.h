#pragma once
// Fixed places of playlists, M3U text encoding, and the menu flows of saving
// and loading (questions and messages go through UserMessages).
#include "M3UText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TPlayer;

// Music folder + "QuorvelLists/", created when missing (the music folder
// itself when it cannot be created).
QString DefaultPlayListFolder();
// Data folder + "LastPlay.xml".
QString LastPlayFileName();


// "Save as playlist": asks before replacing, then saves and reports.
bool SavePlayListAs(TPlayer& fPlayer, const QString& fFileName, bool fClassical);
// "Load playlist": reports a missing file, else loads it.
int LoadPlayListFrom(TPlayer& fPlayer, const QString& fFileName, bool fReplace);

// The queue at start and at close: the last-play file (a missing file leaves
// the queue empty, silently).
int RestoreLastPlay(TPlayer& fPlayer);
bool SaveLastPlay(TPlayer& fPlayer);
