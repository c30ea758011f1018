/*
 * Wraps each playback or queue command in a TCommand, whose end compares the engine and the rows
 * with what was last reported and emits the differences as signals. While a command runs, the
 * player's callbacks only set oQueueTouched or fill oPendingErrors; finish() then sends them out
 * through syncOnce(), emitQueue() and raise(). oDepth counts nested commands, so those started by
 * listeners are reported by the outermost one. Volume, mute, loop mode and row ratings bypass this
 * and emit directly. The timer calls Tick(), which is itself a command.
 */
#include "PlayerController.h"

#include "PlayListFiles.h"
#include "UserMessages.h"

#include <QMetaMethod>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// The span of one command. When the outermost command ends, the controller
// compares the queue and the engine with what it last reported and emits the
// differences; commands that listeners run from those signals are reported
// by the same loop.
class TPlayerController::TCommand {
public:
    explicit TCommand(TPlayerController& fOwner, std::optional<TQueueChange::TKind> fKind = std::nullopt)
        : o(fOwner), oKind(fKind) {
        // Only the outermost command clears the flag and takes the snapshot; the kind of a nested
        // command is not used. The snapshot is needed just for Added and Removed, whose RecNos are
        // worked out by comparing before with after.
        if (o.oDepth++ == 0) {
            o.oQueueTouched = false;
            if (fKind == TQueueChange::Added || fKind == TQueueChange::Removed)
                oBefore = o.recNos();
        }
    }
    ~TCommand() {
        // finish() runs while the depth is still 1, so a command started by a listener reaches
        // depth 2 and doesn't enter finish() again. Lowering the count first would make such
        // commands report recursively.
        if (o.oDepth == 1)
            o.finish(oKind, oBefore);
        --o.oDepth;
    }
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

private:
    TPlayerController& o;
    std::optional<TQueueChange::TKind> oKind;
    std::vector<int> oBefore;
};

TPlayerController::TPlayerController(QObject* fParent) : QObject(fParent) {
    // Registered so that these types can also travel through queued signal connections.
    qRegisterMetaType<TQueueChange>();
    qRegisterMetaType<TTrackRecNo>();
    qRegisterMetaType<TPlayerState>();
    qRegisterMetaType<TenumLoop>();
    oTimer.setInterval(kTimerMs);
    connect(&oTimer, &QTimer::timeout, this, &TPlayerController::Tick);
    // Inside a command the change is only noted, since several may come before it ends and they
    // are reported as one. Outside, no kind is known, so listeners are told to read the queue
    // again.
    oPlayer.CB_ShowListDuration = [this] {
        if (oDepth > 0)
            oQueueTouched = true;
        else
            emitQueue(TQueueChange::Reset, {});
    };
    oPlayer.SetErrorReport([this](const QString& fText) {
        if (oDepth > 0)
            oPendingErrors << fText;
        else
            raise(fText);
    });
    // Starts from the engine's real state, so the first command doesn't report a change that never
    // happened.
    oShownState = oPlayer.State();
}

TPlayerController::~TPlayerController() {
    oTimer.stop();
    // Both callbacks capture this. oPlayer is declared first and so destroyed last, after the
    // timer and the pending errors; a late call from it must not reach those members.
    oPlayer.CB_ShowListDuration = nullptr;
    oPlayer.SetErrorReport({});
}

void TPlayerController::SetOutput(const QString& fLetter) {
    const TCommand c(*this);
    oPlayer.SetOutput(fLetter);
    applyEngineSettings();
}

void TPlayerController::SetOutputOptions(const TAudioOutputOptions& fOptions) {
    oPlayer.SetOutputOptions(fOptions);
}

void TPlayerController::SetEngine(std::unique_ptr<TBassPlayer> fEngine) {
    const TCommand c(*this);
    oPlayer.SetEngine(std::move(fEngine));
    applyEngineSettings();
}

void TPlayerController::applyEngineSettings() {
    // The cast avoids integer division: a volume of 50 out of 200 becomes 0.25.
    oPlayer.SetVolume(double(oVolume) / kMaxVolume);
    oPlayer.SetMute(oMute);
}

qint64 TPlayerController::PositionMs() const {
    return std::llround(oPlayer.Engine()->PositionSeconds() * 1000.0);
}

qint64 TPlayerController::DurationMs() const {
    return std::llround(oPlayer.Engine()->DurationSeconds() * 1000.0);
}

// Adding and loading.

void TPlayerController::AddTracksBegin(const TTrackArray& fTracks) {
    const TCommand c(*this, TQueueChange::Added);
    oPlayer.AddTracksBegin(fTracks);
}

void TPlayerController::AddTracksNext(const TTrackArray& fTracks) {
    const TCommand c(*this, TQueueChange::Added);
    oPlayer.AddTracksNext(fTracks);
}

void TPlayerController::AddTracksEnd(const TTrackArray& fTracks) {
    const TCommand c(*this, TQueueChange::Added);
    oPlayer.AddTracksEnd(fTracks);
}

void TPlayerController::AddTracksNow(const TTrackArray& fTracks) {
    // Reset rather than Added, because old rows go as well and a list of new RecNos alone would
    // mislead a view.
    const TCommand c(*this, TQueueChange::Reset);
    oPlayer.AddTracksNow(fTracks);
}

int TPlayerController::AddDraggedPaths(const QStringList& fPaths) {
    const TCommand c(*this, TQueueChange::Added);
    return oPlayer.LoadDraggedPathsIntoPlayingQueue(fPaths);
}

void TPlayerController::Enqueue(const TTrackArray& fTracks, TPlacement fWhere) {
    // Each call below is a command of its own, so outside another command its signals are sent
    // before the next call starts. With Now, the clearing is reported before the tracks are added,
    // and the addition before playback starts.
    switch (fWhere) {
    case TPlacement::Now:
        Clear();
        AddTracksBegin(fTracks);
        LoadListAndPlay(true);
        break;
    case TPlacement::First:
        AddTracksBegin(fTracks);
        LoadListAndPlay(true);
        break;
    case TPlacement::Next:
        AddTracksNext(fTracks);
        LoadListAndPlay(false);
        break;
    case TPlacement::Last:
        AddTracksEnd(fTracks);
        LoadListAndPlay(false);
        break;
    case TPlacement::Append:
        AddTracksEnd(fTracks);
        break;
    }
}

void TPlayerController::LoadListAndPlay(bool fForce) {
    const TCommand c(*this);
    if (fForce) {
        oPlayer.PlayFirstTrack();
        return;
    }
    // Nothing plays: stopped, or an error left by the last track.
    const TPlayerState s = oPlayer.State();
    // oShownState is what listeners were last told and s is the engine's state now; either one
    // being stopped is enough to start the cursor row. A paused track is left alone if the pause
    // was already reported.
    if (oShownState == bspStopped || s == bspStopped || s == bspError)
        oPlayer.PlayCurrentTrack();
}

int TPlayerController::LoadPlayList(const QString& fFileName, bool fReplace) {
    const TCommand c(*this, fReplace ? TQueueChange::Reset : TQueueChange::Added);
    return LoadPlayListFrom(oPlayer, fFileName, fReplace);
}

bool TPlayerController::SavePlayList(const QString& fFileName, bool fClassical) {
    return SavePlayListAs(oPlayer, fFileName, fClassical);
}

int TPlayerController::RestoreLastPlay() {
    const TCommand c(*this, TQueueChange::Reset);
    // The :: is needed: the bare name would find this member function instead of the free one.
    return ::RestoreLastPlay(oPlayer);
}

bool TPlayerController::SaveLastPlay() {
    return ::SaveLastPlay(oPlayer);
}

// Transport.

void TPlayerController::Play() {
    const TCommand c(*this);
    switch (oPlayer.State()) {
    case bspPaused:
        oPlayer.Play();
        break;
    case bspPlaying:
        break;
    default:
        oPlayer.PlayCurrentTrack();
        break;
    }
}

void TPlayerController::Pause() {
    const TCommand c(*this);
    if (oPlayer.State() == bspPlaying)
        oPlayer.Pause();
}

void TPlayerController::PlayPause() {
    const TCommand c(*this);
    switch (oPlayer.State()) {
    case bspPaused:
        oPlayer.Play();
        break;
    case bspPlaying:
        oPlayer.Pause();
        break;
    default:
        oPlayer.PlayCurrentTrack();
        break;
    }
}

void TPlayerController::Stop() {
    const TCommand c(*this);
    oPlayer.Stop();
}

void TPlayerController::Next() {
    const TCommand c(*this);
    oPlayer.PlayNextTrackInList();
}

void TPlayerController::Previous() {
    const TCommand c(*this);
    oPlayer.PlayPreviousTrackInList();
}

void TPlayerController::JumpBack() {
    const TCommand c(*this);
    oPlayer.JumpBack();
    // Reports the new place at once instead of leaving it to the next tick, which doesn't come
    // while paused.
    emitPosition();
}

void TPlayerController::JumpFront() {
    const TCommand c(*this);
    oPlayer.JumpFront();
    emitPosition();
}

void TPlayerController::SeekPercent(int fPercent) {
    const TCommand c(*this);
    oPlayer.SetCompletionRatio(std::clamp(fPercent, 0, 100));
    emitPosition();
}

void TPlayerController::Seek(qint64 fMs) {
    const TCommand c(*this);
    oPlayer.Engine()->SetPositionSeconds(double(fMs) / 1000.0);
    emitPosition();
}

void TPlayerController::SetVolume(int fVolume) {
    fVolume = std::clamp(fVolume, 0, int(kMaxVolume));
    // The engine gets the value even when it is unchanged; only the signal is held back. oVolume
    // is stored before emitting, so a slider that sets the same value again from the signal ends
    // at the comparison.
    oPlayer.SetVolume(double(fVolume) / kMaxVolume);
    if (fVolume == oVolume)
        return;
    oVolume = fVolume;
    emit VolumeChanged(fVolume);
}

void TPlayerController::SetMute(bool fMute) {
    oPlayer.SetMute(fMute);
    if (fMute == oMute)
        return;
    oMute = fMute;
    emit MuteChanged(fMute);
}

bool TPlayerController::PlayRow(int fRecNo) {
    // An unknown RecNo returns before any command begins, leaving the cursor and playback as they
    // were.
    if (!oPlayer.Table().SetCursor(fRecNo))
        return false;
    const TCommand c(*this);
    oPlayer.PlayCurrentTrack();
    return true;
}

// The queue's rows and orders.

void TPlayerController::RemoveRows(const QList<int>& fRecNos) {
    const TCommand c(*this, TQueueChange::Removed);
    // Unknown RecNos need no check here, because the signal lists only rows that are really gone:
    // removing 2 and 9 from rows 1 to 4 reports just 2.
    for (auto it = fRecNos.crbegin(); it != fRecNos.crend(); ++it)
        oPlayer.RemoveTrack(*it);
}

void TPlayerController::Clear() {
    const TCommand c(*this, TQueueChange::Cleared);
    oPlayer.Empty();
}

void TPlayerController::SetLoopMode(TenumLoop fMode) {
    if (fMode < eloopNone || fMode > eLoopOnlyOne || fMode == oPlayer.LoopType)
        return;
    oPlayer.LoopType = fMode;
    emit LoopModeChanged(fMode);
}

void TPlayerController::Randomize(TEnumRandomizeMode fMode) {
    if (fMode == erndRecNo)
        return;
    const TCommand c(*this, TQueueChange::Reordered);
    oPlayer.RandomList(fMode);
}

void TPlayerController::SetOrder(TEnumSortMode fMode) {
    const TCommand c(*this, TQueueChange::Reordered);
    oPlayer.Sort(fMode);
}

void TPlayerController::EditOrder(const std::function<void(TPlayerTable&)>& fEdit) {
    // The edit works on the table directly, without the player's change notice. The kind Reordered
    // alone makes finish() report it.
    const TCommand c(*this, TQueueChange::Reordered);
    fEdit(oPlayer.Table());
}

bool TPlayerController::SetRowRating(int fRecNo, const QString& fRating) {
    TPlayerRow* row = oPlayer.Table().Find(fRecNo);
    if (!row)
        return false;
    row->Rating = fRating;
    TQueueChange change;
    change.Kind = TQueueChange::Updated;
    change.RecNos = {fRecNo};
    change.Count = oPlayer.Table().Count();
    // The duration is counted in days, and a day has 86400000 ms: 0.0025 gives 216000 ms, or 3 min
    // 36 s.
    change.DurationMs = std::llround(oPlayer.ComputeDuration() * 86400000.0);
    emit QueueChanged(change);
    return true;
}

// The playback timer: an engine error is shown as it is; the end of the track
// advances the queue by the loop rule; otherwise the position is reported.
void TPlayerController::Tick() {
    // A tick can arrive inside a command when a listener runs its own event loop, for example in a
    // message box. The running command will report the state itself.
    if (oDepth > 0)
        return;
    const TCommand c(*this);
    // Returning is enough: the end of the command reports the error state and stops the timer.
    if (oPlayer.State() == bspError)
        return;
    if (oPlayer.HasStopped()) {
        oPlayer.PlayNextTrackInList();
        return;
    }
    emitPosition();
}

// Reporting.

void TPlayerController::emitPosition() {
    if (oPlayer.CurrentPlayingIndex() <= 0 || oPlayer.State() == bspStopped || oPlayer.State() == bspError)
        return;
    oPlayer.DisplayRunningTime(); // keeps the engine's completion ratio current
    emit PositionChanged(PositionMs(), DurationMs());
}

std::vector<int> TPlayerController::recNos() const {
    std::vector<int> out;
    out.reserve(oPlayer.Table().Rows().size());
    for (const TPlayerRow& r : oPlayer.Table().Rows())
        out.push_back(r.RecNo);
    // std::set_difference in emitQueue() requires both lists sorted.
    std::sort(out.begin(), out.end());
    return out;
}

bool TPlayerController::emitQueue(TQueueChange::TKind fKind, const std::vector<int>& fBefore) {
    TQueueChange change;
    change.Kind = fKind;
    if (fKind == TQueueChange::Added || fKind == TQueueChange::Removed) {
        // Added keeps what is in after but not in before, Removed the reverse. Going from 1, 2, 3
        // to 1, 2, 3, 4, 5 reports 4 and 5; an empty difference emits nothing.
        const std::vector<int> after = recNos();
        std::vector<int> diff;
        if (fKind == TQueueChange::Added)
            std::set_difference(after.begin(), after.end(), fBefore.begin(), fBefore.end(),
                                std::back_inserter(diff));
        else
            std::set_difference(fBefore.begin(), fBefore.end(), after.begin(), after.end(),
                                std::back_inserter(diff));
        if (diff.empty())
            return false;
        change.RecNos = QList<int>(diff.begin(), diff.end());
    }
    change.Count = oPlayer.Table().Count();
    change.DurationMs = std::llround(oPlayer.ComputeDuration() * 86400000.0);
    emit QueueChanged(change);
    return true;
}

void TPlayerController::raise(const QString& fText) {
    if (isSignalConnected(QMetaMethod::fromSignal(&TPlayerController::ErrorRaised)))
        emit ErrorRaised(fText);
    else
        quorvel::ShowError(fText);
}

bool TPlayerController::syncOnce() {
    const TPlayerState s = oPlayer.State();
    const bool loaded = s == bspPlaying || s == bspPaused || s == bspLoaded;
    const int recNo = loaded && oPlayer.CurrentPlayingIndex() > 0 ? oPlayer.CurrentPlayingIndex() : -1;
    const int starts = oPlayer.TracksStarted();

    if (s == bspPlaying || s == bspLoaded) {
        // start() on a running timer would begin the interval anew, so frequent commands could
        // keep putting off the tick.
        if (!oTimer.isActive())
            oTimer.start();
    } else {
        oTimer.stop();
    }

    // The count of starts reveals a replay: the same RecNo 5 with starts going from 7 to 8 is
    // still a new track for listeners.
    const bool trackChanged = recNo != oShownRecNo || (recNo > 0 && starts != oShownStarts);
    const bool stateChanged = s != oShownState;
    // Stored before emitting, so that CurrentRecNo() is right inside the listeners and the next
    // round doesn't report the same change again.
    oShownRecNo = recNo;
    oShownStarts = starts;
    oShownState = s;
    if (trackChanged)
        emit TrackChanged(recNo, recNo > 0 ? oPlayer.PlayingTrackInfo() : TTrackRecNo());
    if (stateChanged)
        emit StateChanged(s);
    if (stateChanged && (s == bspStopped || s == bspError))
        emit PositionChanged(0, 0);
    else if (trackChanged && recNo > 0)
        emit PositionChanged(PositionMs(), DurationMs());
    return trackChanged || stateChanged;
}

void TPlayerController::finish(std::optional<TQueueChange::TKind> fKind, const std::vector<int>& fBefore) {
    // A few rounds at most: each one reports what listeners changed in the last.
    for (int round = 0; round < 4; ++round) {
        bool any = syncOnce();
        const bool reorder = round == 0 && fKind == TQueueChange::Reordered;
        if (oQueueTouched || reorder) {
            // Cleared before emitting, so a change made by a listener sets it again for the next
            // round.
            oQueueTouched = false;
            // The command's kind and snapshot fit only the first round; later changes come from
            // listeners and go out as Reset.
            any |= emitQueue(round == 0 && fKind ? *fKind : TQueueChange::Reset, fBefore);
        }
        if (!oPendingErrors.isEmpty()) {
            // The list is taken out first because a listener may cause new errors, which would
            // otherwise be appended to the list being walked.
            const QStringList errors = std::exchange(oPendingErrors, {});
            for (const QString& e : errors)
                raise(e);
            any = true;
        }
        if (!any)
            break;
    }
}
