#pragma once
// The playing queue as a controller that windows, the mini player and the
// desktop media controls listen to. It owns the queue (TPlayer), runs every
// transport and queue command, and reports what changed through signals; its
// playback timer (600 ms, running only while a track is playing or loaded)
// finds the end of a track, advances the queue by the loop rule and reports
// the position. No widgets: Qt Core only.
#include "Player.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

// What a change of the queue's rows was, for a view and the status bar.
struct TQueueChange {
    enum TKind {
        Reset,     // anything else (playlist loaded, rows changed): read the queue again
        Added,     // RecNos: the new rows
        Removed,   // RecNos: the rows gone
        Reordered, // the active order changed; same rows
        Cleared,   // no row left
        Updated    // RecNos: rows whose shown values changed (a rating)
    };
    TKind Kind = Reset;
    QList<int> RecNos;
    int Count = 0;         // rows in the queue afterwards
    qint64 DurationMs = 0; // their total playing time
};
Q_DECLARE_METATYPE(TQueueChange)
Q_DECLARE_METATYPE(TTrackRecNo)
Q_DECLARE_METATYPE(TPlayerState)
Q_DECLARE_METATYPE(TenumLoop)

class TPlayerController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 600;
    static constexpr int kMaxVolume = 200; // the volume slider's range is 0 to this

    explicit TPlayerController(QObject* fParent = nullptr);
    ~TPlayerController() override;

    // The queue, for reading (rows, orders, line texts) and settings that
    // emit nothing (line specifications, flavour, cover store). Rows changed
    // on it directly are reported at once as a Reset; a track started or
    // stopped on it directly is reported only at the next command or tick,
    // so transport goes through the controller.
    TPlayer& Player() { return oPlayer; }
    const TPlayer& Player() const { return oPlayer; }

    // Output: letter "D", "W" or "A" (see TPlayer::SetOutput), options, or an
    // engine of the caller's (tests). Volume and mute carry over to the new engine.
    void SetOutput(const QString& fLetter);
    void SetOutputOptions(const TAudioOutputOptions& fOptions);
    void SetEngine(std::unique_ptr<TBassPlayer> fEngine);

    TPlayerState State() const { return oPlayer.State(); }
    // RecNo of the row whose track is playing, paused or loaded; -1 when none.
    int CurrentRecNo() const { return oShownRecNo; }
    qint64 PositionMs() const;
    qint64 DurationMs() const;
    int Volume() const { return oVolume; }
    bool Mute() const { return oMute; }
    TenumLoop LoopMode() const { return oPlayer.LoopType; }
    bool TimerActive() const { return oTimer.isActive(); }

    // Putting tracks in (the caller keeps the array).
    void AddTracksBegin(const TTrackArray& fTracks);
    void AddTracksNext(const TTrackArray& fTracks);
    void AddTracksEnd(const TTrackArray& fTracks);
    void AddTracksNow(const TTrackArray& fTracks);
    // Files, folders or one M3U playlist dropped on the window; the count found.
    int AddDraggedPaths(const QStringList& fPaths);
    // After tracks were added: with fForce play from the first row, otherwise
    // play the cursor row only when nothing plays.
    void LoadListAndPlay(bool fForce);
    // Where the play commands of the lists put their tracks: Now replaces the
    // queue and plays them, First puts them on top and plays them, Next after
    // the playing track, Last at the end (both play only when nothing plays),
    // Append at the end without playing (rows dropped on the queue).
    enum class TPlacement { Now, First, Next, Last, Append };
    void Enqueue(const TTrackArray& fTracks, TPlacement fWhere);

    // Playlist files; the load reports a missing file, the save asks before
    // replacing one (through the program's messages).
    int LoadPlayList(const QString& fFileName, bool fReplace);
    bool SavePlayList(const QString& fFileName, bool fClassical);
    // The queue of the last session (the last-play file), and saving it.
    int RestoreLastPlay();
    bool SaveLastPlay();

public slots:
    // Continues a paused track, otherwise plays the cursor row unless a track plays.
    void Play();
    // Pauses a playing track.
    void Pause();
    // Pauses a playing track, continues a paused one, plays the cursor row otherwise.
    void PlayPause();
    void Stop();
    // The next / previous row by the loop rule ("Loop one" replays, "One & stop" stops).
    void Next();
    void Previous();
    void JumpBack();
    void JumpFront();
    // Seeks the playing track to a fraction of its length (0 to 100), or a time.
    void SeekPercent(int fPercent);
    void Seek(qint64 fMs);
    // 0 to kMaxVolume, clamped.
    void SetVolume(int fVolume);
    void SetMute(bool fMute);
    // Plays the row of that RecNo; false when there is none.
    bool PlayRow(int fRecNo);
    // Removes the rows of these RecNos (unknown ones are skipped).
    void RemoveRows(const QList<int>& fRecNos);
    void Clear();
    void SetLoopMode(TenumLoop fMode);
    // A random order (erndRecNo does nothing), or back to an order by index.
    void Randomize(TEnumRandomizeMode fMode);
    void SetOrder(TEnumSortMode fMode);
    // Rewrites the order keys of the rows (a drag inside the queue); reported
    // as Reordered.
    void EditOrder(const std::function<void(TPlayerTable&)>& fEdit);
    // The rating text of one row; false when there is no such row.
    bool SetRowRating(int fRecNo, const QString& fRating);
    // One tick of the playback timer (tests call it instead of waiting).
    void Tick();

signals:
    // A track started (replays included), or -1 with an empty record when
    // no track is playing, paused or loaded any more.
    void TrackChanged(int fRecNo, const TTrackRecNo& fTrack);
    void StateChanged(TPlayerState fState);
    // On every tick while playing, after seeks and jumps, and 0, 0 on stopping.
    void PositionChanged(qint64 fElapsedMs, qint64 fTotalMs);
    void QueueChanged(const TQueueChange& fChange);
    void VolumeChanged(int fVolume);
    void MuteChanged(bool fMute);
    void LoopModeChanged(TenumLoop fMode);
    // An engine error met by a command or the timer. When nothing listens,
    // the text is shown as the program's error message instead.
    void ErrorRaised(const QString& fText);

private:
    class TCommand;
    friend class TCommand;

    void applyEngineSettings();
    void emitPosition();
    // Emits what changed in the track and the state since the last report
    // and starts or stops the timer; true when something was emitted.
    bool syncOnce();
    void finish(std::optional<TQueueChange::TKind> fKind, const std::vector<int>& fBefore);
    // False when an addition or removal changed no row (nothing emitted).
    bool emitQueue(TQueueChange::TKind fKind, const std::vector<int>& fBefore);
    std::vector<int> recNos() const;
    void raise(const QString& fText);

    TPlayer oPlayer;
    QTimer oTimer;
    int oDepth = 0;                  // commands running (nested through signals)
    bool oQueueTouched = false;      // the queue reported a change during the command
    QStringList oPendingErrors;      // engine errors met during the command
    TPlayerState oShownState = bspStopped;
    int oShownRecNo = -1;
    int oShownStarts = 0;
    int oVolume = kMaxVolume;
    bool oMute = false;
};
