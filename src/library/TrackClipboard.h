#pragma once
// A whole track record copied as text and pasted back: track XML with one
// <track> holding only the chosen tags (no file name, folder or id). What is
// pasted is plain track XML only: no document type, no entities, a bounded
// size; anything else is refused.
#include "AudioData.h"

#include <QList>
#include <QString>

namespace quorvel {

inline constexpr qsizetype kMaxPastedTrackText = 1024 * 1024;

QString TrackClipboardText(const TAudioDataRead& fRecord, TSetEnumTags fChosen);
// The tracks of fText, in order; false (fTracks empty) when it is not
// acceptable track XML.
bool ParseTrackClipboard(const QString& fText, QList<TAudioDataRead>& fTracks);

} // namespace quorvel
