#pragma once
// The record by which tracks are handed to the playing queue, and the
// program-wide track buffer the browsing views fill with picked tracks.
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

// The program-wide track buffer.
TTrackArray& TrackBuffer();
// Frees what the buffer holds and fills it with fN fresh tracks.
void SetTrackBufferLength(int fN);
void ClearTrackBuffer();
