#pragma once
// Texts of the playing track: the track-information label with its seven
// toggles, the two-line summary of the control strip, the mini player's line,
// and the queue's total duration.
#include <QString>

#include <array>

class TTrack;

// Toggles in their order: sample rate, artist, album, title, composition,
// composer, performers.
enum TTrackInfoField {
    etiSampleRate,
    etiArtist,
    etiAlbum,
    etiTitle,
    etiComposition,
    etiComposer,
    etiPerformers
};
inline constexpr int kTrackInfoFields = 7;

struct TTrackInfoSelection {
    std::array<bool, kTrackInfoFields> On{true, true, true, true, true, true, true};

    // "playrecord": the digits of the toggles that are on, in order.
    QString ToText() const;
    // Every toggle off, then each digit 0 to 6 turns its toggle on; other
    // characters are ignored.
    static TTrackInfoSelection FromText(const QString& fText);
    bool operator==(const TTrackInfoSelection&) const = default;
};

// The label's HTML for a track (values are escaped).
QString TrackInfoHtml(const TTrack& fTrack, const TTrackInfoSelection& fSelection);
// The composition as the label shows it (cut by the composer and performer toggles).
QString CutComposition(const QString& fComposition, bool fComposer, bool fPerformers);
// The control strip's summary (one HTML line group, centred by the label).
QString SummaryHtml(const TTrack& fTrack, bool fClassical);
// The mini player's line: composer>composition>title or artist>album>title.
QString MiniPlayerText(const TTrack& fTrack, bool fClassical);
// "Empty", or "2 hours 1 minute 5 seconds" in the active language.
QString QueueDurationText(qint64 fMs);
