#pragma once
// The playing queue: the PLAYER table, its orders and loop rules, and the
// audio output engine it drives. Everything runs on the caller's thread; the
// engine can be replaced (SetEngine) so the queue works without audio.
#include "BassPlayer.h"
#include "CoverSource.h"
#include "PlayerTable.h"
#include "Track.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <random>

enum TenumLoop { eloopNone, eloopAll, eloopOne, eLoopOnlyOne };
enum TEnumRandomizeMode { erndAll, erndCompositions, erndAlbums, erndRecNo };
enum TEnumSortMode {
    esrtNone,
    esrtRandom,
    esrtRecNo,
    esrtRandomTrackNo,
    esrtComposerCompostion,
    esrtArtistAlbum,
    erstIPosition
};
enum TEnumflavor { ecdclassical, ecdjazz };

inline constexpr int kRandomKeyLimit = 214748364; // keys are drawn from 0 to this - 1

class TPlayer {
public:
    TPlayer();
    ~TPlayer();
    TPlayer(const TPlayer&) = delete;
    TPlayer& operator=(const TPlayer&) = delete;

    // "A" JACK, "W" exclusive ALSA, anything else "D" (PulseAudio). The new
    // engine takes over the output options and the error receiver.
    void SetOutput(const QString& fLetter);
    QString Output() const { return oOutput; }
    // Replaces the engine (a test's engine keeps its own output options; it
    // gets the error receiver).
    void SetEngine(std::unique_ptr<TBassPlayer> fEngine);
    TBassPlayer* Engine() const { return oPlayer.get(); }
    // Output options of the engine, kept for the engines SetOutput makes.
    void SetOutputOptions(const TAudioOutputOptions& fOptions);
    const TAudioOutputOptions& OutputOptions() const { return oPlayer->OutputOptions(); }
    // Where the engines' error texts go (see TBassDevice::SetErrorReport).
    void SetErrorReport(TBassDevice::TErrorReport fReport);

    TPlayerState Play();
    TPlayerState Pause();
    TPlayerState Stop();
    TPlayerState Empty();
    TPlayerState PlayCurrentTrack();
    TPlayerState PlayFirstTrack();
    TPlayerState PlayLastTrack();
    TPlayerState PlayNextTrackInList();
    TPlayerState PlayPreviousTrackInList();
    void JumpFront();
    void JumpBack();
    void RemoveTrack(int fndx);

    void AddTracksBegin(const TTrackArray& fTracks);
    void AddTracksNext(const TTrackArray& fTracks);
    void AddTracksEnd(const TTrackArray& fTracks);
    void AddTracksNow(const TTrackArray& fTracks);
    // Adds audio files by path (tags read from the files); returns how many were added.
    int AddFilesByPath(const QStringList& fPaths);
    int LoadDraggedPathsIntoPlayingQueue(const QStringList& fPaths);

    // Playlist files (".xml", ".m3u8", ".m3u").
    int LoadPlayList(const QString& fFileName, bool fClear);
    // fError (when given) gets why the file could not be read at all.
    int LoadPlayListXML(const QString& fFileName, bool fEmpty, bool fStop, QString* fError = nullptr);
    bool SavePlayList(const QString& fFileName, bool fClassical);

    void RandomList(TEnumRandomizeMode fMode);
    void Sort(TEnumSortMode fMode);
    void BackToOriginalOrder() { Sort(erstIPosition); }

    QString Status() const;
    double ComputeDuration() const; // fraction of a day
    bool HasStopped();
    bool IsPlayingState() const;
    bool TrackIndexHasChanged() const { return OldTrackIndex != oCurrentPlayingIndex; }
    // How many times a track has started (PlayCurrentTrack that reached
    // bspPlaying), replays of the same row included.
    int TracksStarted() const { return oTracksStarted; }
    bool OpenPath();
    QString DisplayFractionDurationTime(int fPercent);
    bool SetVolume(double fVolume);
    int GetBestBufferMilliSeconds();

    int BufferMilliSeconds() const;
    void SetBufferMilliSeconds(int fMs);
    int CompletionRatio() const;
    void SetCompletionRatio(int fPercent);
    TPlayerState State() const;
    QString DisplayRunningTime();
    QString DisplayDurationTime();
    bool Mute() const;
    void SetMute(bool fMute);
    QString IndexName() const { return oTable.IndexName(); }

    TEnumflavor Flavor = ecdclassical;
    TEnumRandomizeMode RandomizeBy = erndAll;
    quint16 JumpStep = 20;
    TenumLoop LoopType = eloopNone;
    ICoverSource* CoversClass = nullptr; // may stay null: no cover store
    // When set, rows are added without their thumbnail (a view asks
    // ThumbnailFor when it draws the row), so that adding many tracks does
    // not open every file.
    bool LazyThumbnails = false;
    std::function<void()> CB_ShowListDuration;

    // Line specifications: ";"-separated tag names, blanks dropped.
    void SetLineClassical1(const QString& fSpec) { oLineClassical1 = splitSpec(fSpec); }
    void SetLineClassical2(const QString& fSpec) { oLineClassical2 = splitSpec(fSpec); }
    void SetLineNotClassical1(const QString& fSpec) { oLineNotClassical1 = splitSpec(fSpec); }
    void SetLineNotClassical2(const QString& fSpec) { oLineNotClassical2 = splitSpec(fSpec); }
    QString LineClassical1() const { return oLineClassical1.join(QLatin1Char(';')); }
    QString LineClassical2() const { return oLineClassical2.join(QLatin1Char(';')); }
    QString LineNotClassical1() const { return oLineNotClassical1.join(QLatin1Char(';')); }
    QString LineNotClassical2() const { return oLineNotClassical2.join(QLatin1Char(';')); }
    // The two display lines of a row in the current flavour.
    QString Line1(const TPlayerRow& fRow) const;
    QString Line2(const TPlayerRow& fRow) const;
    static QString BuildLine(const QStringList& fSpec, const TPlayerRow& fRow);

    TPlayerTable& Table() { return oTable; }
    const TPlayerTable& Table() const { return oTable; }
    int CurrentPlayingIndex() const { return oCurrentPlayingIndex; }
    int PreviousTrackIndex() const { return OldTrackIndex; }
    const TTrackRecNo& PlayingTrackInfo() const { return oPlayingTrackInfo; }

    // The thumbnail of a row by the thumbnail rule (cover store, embedded
    // picture, image file, folder image, default picture).
    QByteArray ThumbnailFor(const TPlayerRow& fRow) const;
    // Folder image of a folder for an album name; empty when none.
    static QString FolderImage(const QString& fFolder, const QString& fAlbum);

private:
    static QStringList splitSpec(const QString& fSpec);
    void fillRow(TPlayerRow& fRow, const TTrack& fTrack);
    void notifyChanged();
    void ensureCursor();
    TPlayerState stepInList(bool fForward);
    QString followingPath() const;
    int drawKey();
    int loadM3U(const QString& fFileName, bool fClear);
    bool saveM3U(const QString& fFileName, bool fClassical, bool fUtf8Bom) const;

    TPlayerTable oTable;
    std::unique_ptr<TBassPlayer> oPlayer;
    QString oOutput = QStringLiteral("D");
    int oCurrentPlayingIndex = 0;
    int OldTrackIndex = 0;
    int oTracksStarted = 0;
    TBassDevice::TErrorReport oErrorReport;
    TTrackRecNo oPlayingTrackInfo;
    QStringList oLineClassical1, oLineClassical2, oLineNotClassical1, oLineNotClassical2;
    std::mt19937 oRandom;
};
