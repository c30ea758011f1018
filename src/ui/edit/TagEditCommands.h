#pragma once
// TTagEditCommands: the tag edit commands of the main window and the titles
// grid. The main window makes one and keeps it: it holds the undo log of the
// last tag edit and the many-files editor's check marks between edits. Files
// are read and written, and the library patched, on the library worker while
// a progress window shows; the windows only show and ask.
#include "AudioData.h"
#include "EditPickTrees.h"
#include "TagEdit.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TLibManagerPlayer;
class TTagger;

namespace quorvel::context {
class TAppContext;
}

namespace quorvel::ui {

class TEditFilesInfoForm;

class TTagEditCommands : public QObject {
    Q_OBJECT
public:
    // fWindow: the owner of the windows this opens.
    TTagEditCommands(quorvel::context::TAppContext& fContext, QWidget* fWindow);
    ~TTagEditCommands() override;

    // "Edit tags manually" (Ctrl+I): one file opens the one-file editor,
    // several the many-files editor. True when files were written.
    bool EditTags(const QStringList& fFiles);
    // "Undo edit" (Ctrl+Z): puts back the files and rows of the last tag
    // edit, once. True when a file was restored.
    bool UndoLastEdit();
    bool CanUndo() const { return !oLog.IsEmpty(); }
    // "Selected files information" and the player panel's information: the
    // read-only viewer, starting at fCurrent.
    void ShowFileInformation(const QStringList& fFiles, int fCurrent = 0);
    // "Tag mapping" > "Standard tags": true when a changed mapping was saved
    // (the caller then asks AskReconstitute()).
    bool ShowTagMapping();
    // "Tag mapping" > "Custom tags" (and the titles grid's command): true
    // when saved; fIdentifiersChanged tells whether an identifier changed
    // (the caller then asks AskReconstitute()). Nothing without a library.
    bool ShowCustomTags(bool* fIdentifiersChanged = nullptr);

    // The many-files editor's check marks, kept from one edit to the next.
    TSetEnumTags ManyChecks() const { return oManyChecks; }
    // The playing file, for the question about editing it (the player's
    // track is followed on its own; tests set it).
    void SetPlayingFile(const QString& fPath) { oPlayingFile = fPath; }
    const quorvel::library::TTagEditResult& LastResult() const { return oLast; }

    // Called with each editor before it is shown (tests drive it from here;
    // returning false closes it as cancelled).
    std::function<bool(TEditFilesInfoForm&)> BeforeShow;

signals:
    // Files were written and the library patched: the titles and panels of
    // these keys and tag kinds should be read again.
    void TagsEdited(const QList<qint64>& fKeys, TSetEnumTags fChanged);
    // The undo put these tag kinds back.
    void EditUndone(TSetEnumTags fChanged);
    // The custom captions changed: panels and grid take them.
    void CaptionsChanged();

private:
    bool playbackQuestions(const QStringList& fFiles);
    bool settleCover(TAudioDataWrite& fRecord);
    // On the worker, after an edit or an undo that changed fChanged: the
    // genre and instrument codes given to more than one name are told.
    static void checkDuplicateCodes(TLibManagerPlayer* fManager, TSetEnumTags fChanged);
    // Runs fWork on the library worker inside the progress window.
    // fWork gets the library manager too (nullptr without a library).
    using TWork = std::function<bool(quorvel::library::TTagEdit&, const quorvel::TStopFlag*, TLibManagerPlayer*)>;
    bool onWorker(const QString& fCaption, TWork fWork);
    QStringList pickValues(TEnumTags fTag, const QString& fText);
    QString otherNameOfCode(TEnumTags fTag, const QString& fValue);
    // The genre, period or instrument picker: the current flavor's list and
    // the library's values.
    quorvel::library::TPickTree pickTree(TEnumTags fTag);

    quorvel::context::TAppContext& oContext;
    QWidget* oWindow;
    std::unique_ptr<TTagger> oTagger; // used on the worker only
    quorvel::library::TEditUndoLog oLog;
    quorvel::library::TTagEditResult oLast;
    TSetEnumTags oManyChecks;
    QString oPlayingFile;
};

} // namespace quorvel::ui
