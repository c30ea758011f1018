#pragma once
// The record by which tracks are handed to the playing queue. The browsing
// views fill an array of them with the tracks the user picked and hand it to
// the queue's add operations; the array stays theirs.
#include <QString>

#include <memory>
#include <vector>

class TTrack {
public:
    virtual ~TTrack() = default;
    QString FilePath, ImageFilePath, Album, Artist;
    int TrackNumber = 0;
    QString Title, Composer, Composition, Interpreters, Rating;
    double Duration = 0; // fraction of a day
    int Samplerate = 0;
    QString MD5 = QStringLiteral("N/A");

    virtual void Reset();
};

class TTrackRecNo : public TTrack {
public:
    int RecNo = 0;
    void Reset() override;
};

using TTrackArray = std::vector<std::unique_ptr<TTrack>>;

// An array of fN fresh tracks.
TTrackArray NewTrackArray(int fN);
