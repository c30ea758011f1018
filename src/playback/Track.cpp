/*
 * Puts track records back to their starting values and builds arrays of separately owned TTrack
 * objects; a count of zero or less gives an empty array.
 */
#include "Track.h"

void TTrack::Reset() {
    FilePath.clear();
    ImageFilePath.clear();
    Album.clear();
    Artist.clear();
    TrackNumber = 0;
    Title.clear();
    Composer.clear();
    Composition.clear();
    Interpreters.clear();
    Rating.clear();
    Duration = 0;
    Samplerate = 0;
    MD5 = QStringLiteral("N/A");
}

void TTrackRecNo::Reset() {
    TTrack::Reset();
    RecNo = 0;
}

TTrackArray NewTrackArray(int fN) {
    TTrackArray a;
    for (int i = 0; i < fN; ++i)
        a.push_back(std::make_unique<TTrack>());
    return a;
}
