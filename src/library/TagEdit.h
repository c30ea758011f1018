#pragma once
// TTagEdit: the tag edit of chosen files and its undo. Reads the files (one
// record, or the values all of them share), writes a record's flagged tag
// kinds into every file, then brings the library in line in the same step:
// the title rows, their full-text entries and the lookup tables. The undo log
// (TEditUndoLog) keeps the files as they were before the last edit.
//
// Runs on one thread at a time (the library worker's for the player, the
// caller's for the tools); messages go through quorvel::ShowMessage.
#include "AudioData.h"
#include "StopFlag.h"
#include "TextCallback.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TLibCoreManager;
class TTagger;

namespace quorvel::library {

class TFtsRowFeed;

// The files as they were before the last tag edit (track XML), and when the
// edit left each file it wrote (an undo asks before overwriting a file changed
// since by another program).
struct TEditUndoLog {
    QByteArray Xml;
    QHash<QString, QDateTime> WrittenAt;

    bool IsEmpty() const;
    void Clear();
    // A file of track XML and, beside it, fFile + ".stamps" (one "msecs<TAB>path" per line).
    bool Save(const QString& fFile) const;
    // False when there is no log; an unreadable log is an empty one.
    bool Load(const QString& fFile);
};

struct TTagEditResult {
    QStringList Written;        // files that hold the new values, in list order
    QStringList Unchanged;      // of them, those that held them already (not written again)
    QStringList Failed;         // files that could not be written
    QList<qint64> Keys;         // library keys of the titles written
    TSetEnumTags Changed;       // tag kinds written
    TAudioDataRead NewValues;   // their values
    bool Stopped = false;       // the stop flag ended the loop
    bool Ok() const { return Failed.isEmpty() && !Written.isEmpty(); }
};

struct TUndoResult {
    QStringList Restored;
    QStringList Skipped;        // vanished, or changed since and not confirmed
    QStringList Failed;         // could not be written
    TSetEnumTags Changed;       // union over the files restored
};

class TTagEdit {
public:
    // fManager: the library to keep in line (nullptr or not connected: the
    // files only). Both outlive this object.
    TTagEdit(TTagger& fTagger, TLibCoreManager* fManager);

    TTextCallback Progress;

    // One file: its record with its embedded cover. Several: the values all
    // share (FindCommonTags). Each file read goes into fLog, which is
    // replaced. False (fLog holding what was read) when a file cannot be read.
    bool Read(const QStringList& fFiles, TAudioDataWrite& fRecord, TEditUndoLog& fLog);

    // Writes the flagged tag kinds of fRecord into every file, several at a
    // time (a file that cannot be written is listed in Failed and keeps its
    // row; a file that fLog shows holding the values already is not
    // written again), then
    // rewrites the rows of the files written from the files, their
    // full-text entries, and patches the lookup tables. fStop ends the loop
    // after the current file. fLog gets the time each file was left at.
    TTagEditResult Write(const QStringList& fFiles, const TAudioDataWrite& fRecord, TEditUndoLog& fLog,
                         const quorvel::TStopFlag* fStop = nullptr);

    // Puts back the files of fLog and their rows, then empties it. A file
    // changed since the edit wrote it is overwritten only when fConfirm
    // (given its path) says yes; without fConfirm it is skipped.
    TUndoResult Undo(TEditUndoLog& fLog, const std::function<bool(const QString&)>& fConfirm = {});

private:
    // The row of fPath rewritten from fData, the lookup links of the
    // fChanged tags with it; its key, -1 when not in the library. With
    // fCoverKept (the edit left the cover alone; fData may be read without
    // it) the row keeps its cover key.
    qint64 updateRow(const QString& fPath, const TAudioDataRead& fData, TSetEnumTags fChanged, bool fCoverKept);
    // Ends the write batch of the rows: with fLookups, the stray lookup rows
    // and "( Unassigned )" rows of fChanged in the same commit; then the
    // full-text entries fFts and (fLookups) the panels of fChanged.
    void endBatch(TFtsRowFeed& fFts, TSetEnumTags fChanged, bool fLookups);
    bool libraryOpen() const;

    TTagger& oTagger;
    TLibCoreManager* oManager;
};

// The tag of a tag identifier written with or without "et", in any case
// ("composer", "etComposer").
std::optional<TEnumTags> TagFromName(const QString& fName);

// Parses "TAG=VALUE" (TAG: a tag identifier with or without "et", any case)
// into fRecord with its write flag; false with fError for an unknown tag.
bool ParseTagAssignment(const QString& fText, TAudioDataWrite& fRecord, QString* fError = nullptr);

} // namespace quorvel::library
