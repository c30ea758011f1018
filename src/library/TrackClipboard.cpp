/*
 * Converts one record's chosen tags to track XML and back: copying fills a blank record and
 * serialises it, pasting checks the raw text and then collects tracks through a TXMLAudio
 * callback.
 */
#include "TrackClipboard.h"

#include "TrackXml.h"

namespace quorvel {

QString TrackClipboardText(const TAudioDataRead& fRecord, TSetEnumTags fChosen) {
    TAudioDataRead only;
    for (int i = 0; i < kTagKindCount; ++i)
        if (fChosen.Contains(static_cast<TEnumTags>(i)))
            only.TagValues[i] = fRecord.TagValues[i].trimmed();
    return QString::fromUtf8(TracksToXml({&only}, false));
}

bool ParseTrackClipboard(const QString& fText, QList<TAudioDataRead>& fTracks) {
    fTracks.clear();
    // Checked before any parsing; size() counts UTF-16 units, not bytes.
    if (fText.size() > kMaxPastedTrackText || fText.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive) ||
        fText.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive) || !fText.contains(QLatin1String("<track")))
        return false;
    TXMLAudio xml;
    if (!xml.LoadFromString(fText))
        return false;
    xml.STOP_SCAN = false;
    // Has to be set before ReadTracks, which delivers the tracks through it.
    xml.CB_ActOnAudioData = [&fTracks](quint32, TAudioDataWrite& fData) {
        fTracks << TAudioDataRead(fData);
        return true;
    };
    xml.ReadTracks();
    return !fTracks.isEmpty();
}

} // namespace quorvel
