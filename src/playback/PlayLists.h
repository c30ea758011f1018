#pragma once
// The program's XML playlist (a SMIL-like layout carrying every queue field),
// also used for the last-play file.
#include "PlayerTable.h"

#include <QString>
#include <QStringList>

class TSmilPlayLists {
public:
    // Fills the buffer from the table in its active order; with fFindTrack
    // the cursor row's ordinal becomes the current-track text.
    void GetPlayList(const TPlayerTable& fTable, bool fFindTrack);
    // Writes the buffer (through a new file renamed over the old one).
    bool WritePLayList(const QString& fFileName) const;
    // Appends the file's rows to the table; returns the count of rows taken.
    // fCurrentTrack gets the file's current-track number (-1 none). A row
    // whose "src" is a URL or names something other than a regular file
    // (FIFO, device, folder) is skipped; an "img" of that kind is dropped.
    // LastError tells why a file could not be read at all.
    int SetPlayList(const QString& fFileName, TPlayerTable& fTable, int& fCurrentTrack);

    QStringList BufferList;
    QString LastError;
    QString oCurrentPlayTrack;

    static QString AttributesOf(const TPlayerRow& fRow);
    // "hh:mm:ss" of a fraction of a day, and back (false when it does not parse).
    static QString DurationText(double fDays);
    static bool ParseDurationText(const QString& fText, double& fDays);
    // -1 when empty or "-1"; the first run of one to six digits; else 1.
    static int ParseCurrentTrack(const QString& fText);
};
