/*
 * Plays the rows of a table through an exchangeable audio engine. The table's cursor chooses the
 * row: the stepping methods move it, then PlayCurrentTrack hands its path to the engine and, once
 * that plays, records the row as the playing one. HasStopped is meant to be called repeatedly, as
 * it also tells the engine which file comes next. Sorting and shuffling change only the table, not
 * what the engine is playing.
 */
#include "Player.h"

#include "BassPlayerASIO.h"
#include "BassPlayerWASAPI.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <map>

TPlayer::TPlayer() : oPlayer(std::make_unique<TBassPlayer>()), oRandom(std::random_device{}()) {
    oTable.SetIndexName(QStringLiteral("NDXIposition"));
    oPlayingTrackInfo.Reset();
}

TPlayer::~TPlayer() = default;

void TPlayer::SetOutput(const QString& fLetter) {
    // Copied first, because the options live in the engine that is about to be replaced.
    const TAudioOutputOptions options = oPlayer->OutputOptions();
    if (fLetter == QLatin1String("A")) {
        oOutput = fLetter;
        oPlayer = std::make_unique<TBassPlayerASIO>();
    } else if (fLetter == QLatin1String("W")) {
        oOutput = fLetter;
        oPlayer = std::make_unique<TBassPlayerWASAPI>();
    } else {
        oOutput = QStringLiteral("D");
        oPlayer = std::make_unique<TBassPlayer>();
    }
    oPlayer->SetOutputOptions(options);
    oPlayer->SetErrorReport(oErrorReport);
    // Only the options and the error receiver carry over. The buffer goes back to 1000 ms, and the
    // new engine has no file until one is given to it.
    oPlayer->SetBufferMilliSeconds(1000);
}

void TPlayer::SetEngine(std::unique_ptr<TBassPlayer> fEngine) {
    // The engine must not be null, as it is used at once. oOutput keeps its former letter.
    oPlayer = std::move(fEngine);
    oPlayer->SetErrorReport(oErrorReport);
}

void TPlayer::SetOutputOptions(const TAudioOutputOptions& fOptions) {
    oPlayer->SetOutputOptions(fOptions);
}

void TPlayer::SetErrorReport(TBassDevice::TErrorReport fReport) {
    // Kept here as well, so that engines made later get the same receiver.
    oErrorReport = std::move(fReport);
    oPlayer->SetErrorReport(oErrorReport);
}

void TPlayer::notifyChanged() {
    if (CB_ShowListDuration)
        CB_ShowListDuration();
}

void TPlayer::ensureCursor() {
    // An empty table still has no current row afterwards, so callers have to check for null.
    if (!oTable.Current() && !oTable.IsEmpty())
        oTable.First();
}

TPlayerState TPlayer::Play() {
    return oPlayer->Play();
}
TPlayerState TPlayer::Pause() {
    return oPlayer->Pause();
}

TPlayerState TPlayer::Stop() {
    const TPlayerState s = oPlayer->Stop();
    // With both at 0, TrackIndexHasChanged reports no change and Status says "none".
    oCurrentPlayingIndex = 0;
    OldTrackIndex = 0;
    return s;
}

TPlayerState TPlayer::Empty() {
    oTable.Clear();
    const TPlayerState s = Stop();
    notifyChanged();
    return s;
}

TPlayerState TPlayer::PlayCurrentTrack() {
    // Cleared before anything can fail, so a row that does not start leaves no other row marked as
    // playing.
    for (TPlayerRow& r : oTable.Rows())
        r.Playing = false;
    oPlayingTrackInfo.Reset();
    ensureCursor();
    TPlayerRow* row = oTable.Current();
    if (!row)
        return oPlayer->State();
    oPlayer->SetFileName(row->FilePath);
    switch (oPlayer->State()) {
    case bspLoaded:
        if (oPlayer->Play() == bspPlaying) {
            ++oTracksStarted;
            // After row 5, starting row 8 gives old 5 and current 8. Replaying row 8 makes both 8,
            // so TrackIndexHasChanged misses a replay; oTracksStarted counts it.
            OldTrackIndex = oCurrentPlayingIndex;
            oCurrentPlayingIndex = row->RecNo;
            row->Playing = true;
            // A copy, so the information outlives a removal or change of the row during play.
            TTrackRecNo& t = oPlayingTrackInfo;
            t.RecNo = row->RecNo;
            t.FilePath = row->FilePath;
            t.ImageFilePath = row->ImageFilePath;
            t.Album = row->Album;
            t.Artist = row->Artist;
            t.TrackNumber = row->TrackNumber;
            t.Title = row->Title;
            t.Composer = row->Composer;
            t.Composition = row->Composition;
            // Names stored one per line are joined for display: "A\r\nB" becomes "A & B".
            t.Interpreters =
                QString(row->Interpreters).replace(QStringLiteral("\r\n"), QStringLiteral(" & "));
            t.Rating = row->Rating;
            t.Samplerate = row->Samplerate;
            t.MD5 = row->MD5;
            t.Duration = row->Duration;
        } else {
            oPlayer->ShowError();
        }
        break;
    case bspError:
        oPlayer->ShowError();
        break;
    default: // the exclusive output refused the file and stopped itself
        break;
    }
    return oPlayer->State();
}

TPlayerState TPlayer::PlayFirstTrack() {
    oTable.First();
    return PlayCurrentTrack();
}

TPlayerState TPlayer::PlayLastTrack() {
    oTable.Last();
    return PlayCurrentTrack();
}

TPlayerState TPlayer::PlayNextTrackInList() {
    return stepInList(true);
}

TPlayerState TPlayer::PlayPreviousTrackInList() {
    return stepInList(false);
}

// One step along the list under the loop rule; at an end of the list the
// queue stops ("Play list") or wraps around to the other end.
TPlayerState TPlayer::stepInList(bool fForward) {
    // The two single-track rules leave the cursor where it is: one replays the row, the other
    // stops.
    switch (LoopType) {
    case eloopOne:
        return PlayCurrentTrack();
    case eLoopOnlyOne:
        return Stop();
    default:
        break;
    }
    ensureCursor();
    // False means the end of the list. With the cursor on the last of three rows, a step forward
    // stops under eloopNone and plays the first row under eloopAll.
    if (fForward ? oTable.Next() : oTable.Prior())
        return PlayCurrentTrack();
    if (LoopType == eloopNone)
        return Stop();
    if (fForward)
        oTable.First();
    else
        oTable.Last();
    return PlayCurrentTrack();
}

void TPlayer::JumpFront() {
    oPlayer->Jump(JumpStep);
}
void TPlayer::JumpBack() {
    oPlayer->Jump(-int(JumpStep));
}

void TPlayer::RemoveTrack(int fndx) {
    if (oTable.Delete(fndx))
        notifyChanged();
}

int TPlayer::drawKey() {
    return std::uniform_int_distribution<int>(0, kRandomKeyLimit - 1)(oRandom);
}

void TPlayer::RandomList(TEnumRandomizeMode fMode) {
    // Leaves the keys, the order and the cursor as they are.
    if (fMode == erndRecNo)
        return;
    oRandom.seed(std::random_device{}());
    if (fMode == erndAll) {
        for (int recNo : oTable.Order())
            oTable.Find(recNo)->RandomNdx = drawKey();
        Sort(esrtRandom);
    } else {
        // One random key per group, matched on the value as stored.
        std::map<QString, int> keys;
        // Rows of one group share a key, so sorting by key and track number shuffles the groups
        // but keeps their tracks in sequence. For albums X, Y, X the first and third rows get the
        // same key. Rows with an empty value form one group as well.
        for (TPlayerRow& r : oTable.Rows()) {
            const QString& g = fMode == erndCompositions ? r.Composition : r.Album;
            auto it = keys.find(g);
            if (it == keys.end())
                it = keys.emplace(g, drawKey()).first;
            r.RandomNdx = it->second;
        }
        Sort(esrtRandomTrackNo);
    }
    // The next PlayCurrentTrack starts at the top of the new order.
    oTable.First();
}

void TPlayer::Sort(TEnumSortMode fMode) {
    // at() throws for a mode without an entry, so a new TEnumSortMode value needs its index name
    // here.
    static const std::map<TEnumSortMode, const char*> names = {
        {esrtNone, ""},
        {esrtRandom, "NDXRandom"},
        {esrtRecNo, "PK"},
        {esrtRandomTrackNo, "NDXRandomNdxTrackNumber"},
        {esrtComposerCompostion, "NDXComposerCompositionTrackNumber"},
        {esrtArtistAlbum, "NDXArtistAlbumTrackNumber"},
        {erstIPosition, "NDXIposition"},
    };
    oTable.SetIndexName(QString::fromLatin1(names.at(fMode)));
}

QString TPlayer::Status() const {
    if (oCurrentPlayingIndex > 0)
        return QStringLiteral("%1 out of %2").arg(oCurrentPlayingIndex).arg(oTable.Count());
    return QStringLiteral("none out of %1").arg(oTable.Count());
}

double TPlayer::ComputeDuration() const {
    double sum = 0;
    for (const TPlayerRow& r : oTable.Rows())
        sum += r.Duration;
    return sum;
}

// Has to agree with a forward step in stepInList, so change both together; unlike that method it
// never moves the cursor. On the last row, eloopAll gives the first row's path and eloopNone an
// empty one.
QString TPlayer::followingPath() const {
    // The row PlayNextTrackInList will play, by the loop rule of the moment.
    const int cursor = oTable.Cursor();
    if (LoopType == eLoopOnlyOne || !cursor)
        return QString();
    if (LoopType == eloopOne)
        return oTable.Find(cursor)->FilePath;
    const std::vector<int> order = oTable.Order();
    const auto it = std::find(order.begin(), order.end(), cursor);
    if (it == order.end())
        return QString();
    if (it + 1 != order.end())
        return oTable.Find(*(it + 1))->FilePath;
    return LoopType == eloopAll ? oTable.Find(order.front())->FilePath : QString();
}

bool TPlayer::HasStopped() {
    // Worked out again at each call, so that a new order, a removed row or another loop rule
    // reaches the engine before the track ends.
    if (oPlayer->State() == bspPlaying)
        oPlayer->SetNextFileName(followingPath());
    return oPlayer->HasStopped();
}

bool TPlayer::IsPlayingState() const {
    const TPlayerState s = oPlayer->State();
    // A file that is loaded but not yet started counts too.
    return s == bspLoaded || s == bspPlaying || s == bspPaused;
}

bool TPlayer::OpenPath() {
    const TPlayerRow* row = oTable.Current();
    if (!row)
        return false;
    const QString folder = QFileInfo(row->FilePath).absolutePath();
    // The empty path needs its own test, because QDir takes an empty name for the current
    // directory, which exists.
    if (row->FilePath.isEmpty() || !QDir(folder).exists())
        return false;
    // The folder goes as a separate argument without a shell, so blanks in it need no quoting.
    // True means only that the process was started.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

QString TPlayer::DisplayFractionDurationTime(int fPercent) {
    return oPlayer->DisplayFractionDurationTime(fPercent);
}
bool TPlayer::SetVolume(double fVolume) {
    return oPlayer->SetVolume(fVolume);
}
int TPlayer::GetBestBufferMilliSeconds() {
    return oPlayer->GetBestBufferMilliSeconds();
}
int TPlayer::BufferMilliSeconds() const {
    return oPlayer->BufferMilliSeconds();
}
void TPlayer::SetBufferMilliSeconds(int fMs) {
    oPlayer->SetBufferMilliSeconds(fMs);
}
int TPlayer::CompletionRatio() const {
    return oPlayer->CompletionRatio();
}
void TPlayer::SetCompletionRatio(int fPercent) {
    oPlayer->SetCompletionRatio(fPercent);
}
TPlayerState TPlayer::State() const {
    return oPlayer->State();
}
QString TPlayer::DisplayRunningTime() {
    return oPlayer->DisplayRunningTime();
}
QString TPlayer::DisplayDurationTime() {
    return oPlayer->DisplayDurationTime();
}
bool TPlayer::Mute() const {
    return oPlayer->Mute();
}
void TPlayer::SetMute(bool fMute) {
    oPlayer->SetMute(fMute);
}

QStringList TPlayer::splitSpec(const QString& fSpec) {
    QStringList out;
    // "etTitle; ;etArtist;" gives two names.
    for (const QString& s : fSpec.split(QLatin1Char(';'))) {
        const QString t = s.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString TPlayer::BuildLine(const QStringList& fSpec, const TPlayerRow& fRow) {
    static const QString sep = QStringLiteral(" » ");
    QString line;
    // Each known name adds its field and a separator; an unknown name adds nothing.
    for (const QString& name : fSpec) {
        if (name == QLatin1String("etTitle"))
            line += fRow.Title.trimmed() + sep;
        else if (name == QLatin1String("etArtist"))
            line += fRow.Artist.trimmed() + sep;
        else if (name == QLatin1String("etAlbum"))
            line += fRow.Album.trimmed() + sep;
        else if (name == QLatin1String("etAlbumArtists"))
            line += QString(fRow.Interpreters).replace(QStringLiteral("\r\n"), QStringLiteral(" & ")) + sep;
        else if (name == QLatin1String("etComposer"))
            line += fRow.Composer.trimmed() + sep;
        else if (name == QLatin1String("etComposition"))
            line += fRow.Composition.trimmed() + sep;
    }
    line = line.trimmed();
    // Removes the last separator with the blank before it: "Aria » Ann »" becomes "Aria » Ann". A
    // lone "»" leaves an empty line, as chop() stops at the start of the text.
    if (line.endsWith(QStringLiteral("»")))
        line.chop(2);
    return line;
}

QString TPlayer::Line1(const TPlayerRow& fRow) const {
    // Every flavour other than ecdclassical uses the non-classical specification.
    return BuildLine(Flavor == ecdclassical ? oLineClassical1 : oLineNotClassical1, fRow);
}

QString TPlayer::Line2(const TPlayerRow& fRow) const {
    return BuildLine(Flavor == ecdclassical ? oLineClassical2 : oLineNotClassical2, fRow);
}
