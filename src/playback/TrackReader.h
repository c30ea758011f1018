#pragma once
// Reading an audio file into a queue track (tags and audio properties, no
// cover). The default reader is the tag library; FFmpeg's metadata reader is
// there for files the tag library does not know.
#include "Track.h"

#include <QByteArray>
#include <QString>

#include <functional>

using TTrackFileReader = std::function<bool(const QString& fPath, TTrack& fTrack)>;

// Fills fTrack from the file; false when the file cannot be read.
bool ReadTrackFromFile(const QString& fPath, TTrack& fTrack);
void SetTrackFileReader(TTrackFileReader fReader); // empty: back to the default
bool ReadTrackWithTagLibrary(const QString& fPath, TTrack& fTrack);
bool ReadTrackWithFFmpeg(const QString& fPath, TTrack& fTrack);

// The picture embedded in the file, as stored; empty when none.
QByteArray ReadEmbeddedPicture(const QString& fPath);

// "m:ss" (minutes of 60 or more carry into hours) as a fraction of a day; 0
// when the text does not parse.
double DurationFromMinutesText(const QString& fText);
