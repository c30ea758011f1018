/*
 * Carries a tag edit from the selected files to the disk and the library, and can take it back.
 * EditTags() reads on the worker, shows an editor, settles the cover question and writes on the
 * worker again. The undo log filled by the read becomes oLog only once a file was written, and
 * UndoLastEdit() works from it. onWorker() wraps the work done with oTagger, while the pickers'
 * lookups go to the worker without it. Results come back through variables captured by reference,
 * which are read after the progress window has returned.
 */
#include "edit/TagEditCommands.h"

#include "edit/CustomTagsForm.h"
#include "edit/EditFilesInfoForm.h"
#include "edit/FileInfoForm.h"
#include "edit/HtmlQuestion.h"
#include "edit/TagFieldsFrame.h"
#include "edit/TagMappingForm.h"

#include "AppContext.h"
#include "DBFirebirdIBDAC.h"
#include "EditPickTrees.h"
#include "EditPicks.h"
#include "Flavors.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "LoopInteruptionForm.h"
#include "PictureDownload.h"
#include "PlayerController.h"
#include "Settings.h"
#include "Tagger.h"
#include "Track.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <memory>

namespace quorvel::ui {

using quorvel::library::TTagEdit;

TTagEditCommands::TTagEditCommands(quorvel::context::TAppContext& fContext, QWidget* fWindow)
    : QObject(fWindow), oContext(fContext), oWindow(fWindow), oTagger(std::make_unique<TTagger>()) {
    RegisterEditTexts();
    TPlayerController& player = oContext.Player();
    // A negative record number means that no track is current. The path is cleared then, and
    // playbackQuestions() has no playing file to ask about.
    connect(&player, &TPlayerController::TrackChanged, this,
            [this](int fRecNo, const TTrackRecNo& fTrack) { oPlayingFile = fRecNo < 0 ? QString() : fTrack.FilePath; });
}

// Defined here because TTagger is only declared in the header and must be complete to be deleted.
TTagEditCommands::~TTagEditCommands() = default;

// Builds a new TTagEdit around the shared oTagger for each call, so nothing but the tagger carries
// over from one piece of work to the next. Without a connected library fWork still runs, with a
// null manager, so files can be edited on their own.
bool TTagEditCommands::onWorker(const QString& fCaption, TWork fWork) {
    auto& worker = oContext.Worker();
    // Fetched at each call and not kept, because ShowTagMapping() and ShowCustomTags() replace the
    // object.
    TTagger* tagger = oTagger.get();
    return TLoopInteruptionForm::RunModal(oWindow, fCaption, worker, [&] {
        return worker.Run([tagger, &fWork](TLibrarySession& fSession) {
            TLibManagerPlayer* man = fSession.Connected() ? fSession.Manager() : nullptr;
            TTagEdit edit(*tagger, man);
            if (man)
                edit.Progress = man->Reporter().Progress;
            // Stands in for the manager's stop flag when there is no library, so fWork gets a
            // valid pointer in both cases. It lives until fWork returns.
            quorvel::TStopFlag none;
            return fWork(edit, man ? &man->StopFlag() : &none, man);
        });
    });
}

// Two separate questions. The first only decides whether the player stops, and the edit goes on
// after either answer. The second comes up when the playing file is among fFiles, compared without
// regard to case, and its "No" is the one answer that cancels the edit.
bool TTagEditCommands::playbackQuestions(const QStringList& fFiles) {
    auto& settings = oContext.Settings();
    TPlayerController& player = oContext.Player();
    if (player.State() == bspPlaying && settings.MsgStopPlayer) {
        bool dontShow = false;
        const bool stop = AskHtmlQuestion(
            oWindow,
            QStringLiteral("<span style=\"font-size:18pt\">") + quorvel::TrText("You are playing currently").toHtmlEscaped() +
                QStringLiteral("</span><br>") +
                quorvel::TrText("If you plan to <B>embed graphics</B>, you should <B>stop</B> the music<BR><BR>"),
            quorvel::TrText("Do you want to stop it?"), &dontShow);
        if (dontShow)
            settings.MsgStopPlayer = false;
        if (stop)
            player.Stop();
    }
    if (!oPlayingFile.isEmpty() && settings.MsgStopEditing &&
        fFiles.contains(oPlayingFile, Qt::CaseInsensitive)) {
        bool dontShow = false;
        const bool go = AskHtmlQuestion(
            oWindow,
            QStringLiteral("<span style=\"font-size:18pt\">") +
                quorvel::TrText("You are playing curently this file:").toHtmlEscaped() + QStringLiteral("</span><br><i>") +
                oPlayingFile.toHtmlEscaped() + QStringLiteral("</i><br><br>") +
                quorvel::TrText("While trying to edit it at the same time, not a good idea...<BR>"),
            quorvel::TrText("Do you want to continue with the editing?"), &dontShow);
        // Stored before the answer is looked at, so a ticked box counts even when this edit is
        // refused.
        if (dontShow)
            settings.MsgStopEditing = false;
        if (!go)
            return false;
    }
    return true;
}

// Sets at most one of EmbedCover and RemoveCover: a record that can take a cover is not asked
// about removing one. It runs after the editor has closed, since the questions depend on the
// record read back from it.
bool TTagEditCommands::settleCover(TAudioDataWrite& fRecord) {
    const QString mode = oContext.Settings().EmbedCoverMode;
    if (fRecord.Embeddable()) {
        // Two setting values decide without a question and are compared letter for letter. Any
        // other value, an empty one included, leads to the question.
        if (mode == QLatin1String("etnever"))
            fRecord.EmbedCover = false;
        else if (mode == QLatin1String("etallways"))
            fRecord.EmbedCover = true;
        else
            fRecord.EmbedCover = quorvel::AskQuestion(
                quorvel::TrText("Do you want to copy the cover") + QLatin1Char('\n') + quorvel::TrText("INSIDE") +
                QLatin1Char('\n') + quorvel::TrText("your audio files?") + QStringLiteral("\n\n") +
                quorvel::TrText("Go to Main menu>Settings>Album covers") + QLatin1Char('\n') +
                quorvel::TrText("to change your preference for handling graphics"));
    } else if (fRecord.RemovableEmbedded()) {
        fRecord.RemoveCover = quorvel::AskQuestion(quorvel::TrText("Do you want to remove the cover") + QLatin1Char('\n') +
                                                   quorvel::TrText("embedded INSIDE") + QLatin1Char('\n') +
                                                   quorvel::TrText("your audio files if any?"));
    }
    return true;
}

void TTagEditCommands::checkDuplicateCodes(TLibManagerPlayer* fManager, TSetEnumTags fChanged) {
    // Only a genre or an instruments value can give a code a second name; the
    // manager raises the warning itself (relayed to the window).
    if (fManager && (fChanged.Contains(etGenre) || fChanged.Contains(etInstruments)))
        fManager->CheckForDuplicateCodes();
}

// Gives an empty list when no library is connected. fTag and fText are copied into the worker's
// function, and only the result is shared by reference.
QStringList TTagEditCommands::pickValues(TEnumTags fTag, const QString& fText) {
    QStringList values;
    auto& worker = oContext.Worker();
    // The pickers are called while an editor is open, so the progress window belongs to that
    // editor and not to the main window behind it.
    TLoopInteruptionForm::RunModal(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : oWindow,
                                   quorvel::TagCaption(fTag, quorvel::Language()), worker, [&] {
                                       return worker.Run([&values, fTag, fText](TLibrarySession& fSession) {
                                           if (!fSession.Connected())
                                               return false;
                                           values = quorvel::library::EditPickValues(fSession.DB(), fTag, fText);
                                           return true;
                                       });
                                   });
    return values;
}

// Brings together two sources: the library's rows, read on the worker, and the current flavor's
// file, whose name is fetched here. Either may be missing. Without a library rows stays empty, and
// without a flavor file the path is cleared, so LoadPickTree() is called in each case.
quorvel::library::TPickTree TTagEditCommands::pickTree(TEnumTags fTag) {
    QList<quorvel::library::TLibraryCodeRow> rows;
    auto& worker = oContext.Worker();
    TLoopInteruptionForm::RunModal(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : oWindow,
                                   quorvel::TagCaption(fTag, quorvel::Language()), worker, [&] {
                                       return worker.Run([&rows, fTag](TLibrarySession& fSession) {
                                           if (fSession.Connected())
                                               rows = quorvel::library::LibraryCodeRows(fSession.DB(), fTag);
                                           return true;
                                       });
                                   });
    QString flavor, file;
    if (!oContext.Flavors().HotFileName(flavor, file))
        file.clear();
    return quorvel::library::LoadPickTree(fTag, file, rows);
}

// An empty answer covers three cases: the value has no code, no library is connected, or the
// lookup found no other name.
QString TTagEditCommands::otherNameOfCode(TEnumTags fTag, const QString& fValue) {
    // Only values with a code are looked up.
    if (quorvel::library::ValueCode(fValue).isEmpty())
        return {};
    QString other;
    auto& worker = oContext.Worker();
    TLoopInteruptionForm::RunModal(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : oWindow,
                                   quorvel::TagCaption(fTag, quorvel::Language()), worker, [&] {
                                       return worker.Run([&other, fTag, fValue](TLibrarySession& fSession) {
                                           if (fSession.Connected())
                                               other = quorvel::library::OtherNameOfCode(fSession.DB(), fTag, fValue);
                                           return true;
                                       });
                                   });
    return other;
}

// Returns true when at least one file was written, even if others failed. Cancelling, a failed
// read or a refused question returns false and leaves oLog alone, so the edit before this one can
// still be undone.
bool TTagEditCommands::EditTags(const QStringList& fFiles) {
    // Cleared first, so that LastResult() and the checks after the write don't see the result of
    // an earlier edit if this one stops early.
    oLast = {};
    if (fFiles.isEmpty()) {
        quorvel::ShowInformation(quorvel::TrText("No files selected"));
        return false;
    }
    if (!playbackQuestions(fFiles))
        return false;
    const bool many = fFiles.size() > 1;
    // Read on the worker: the record (or the shared values), the raw
    // fields and the embedded cover of the first file.
    TAudioDataWrite before;
    QStringList rawLabels, rawValues;
    TEnumTaggingModel model = etgUnknown;
    QImage cover;
    TTagger* tagger = oTagger.get();
    // The files as read become the undo log once the edit writes; an edit
    // that writes nothing leaves the last edit's log as it was.
    quorvel::library::TEditUndoLog pending;
    const bool read = onWorker(quorvel::TrText(many ? "Reading tracks metadata" : "Editing"),
                               [&](TTagEdit& fEdit, const quorvel::TStopFlag*, TLibManagerPlayer*) {
                                   const bool ok = fEdit.Read(fFiles, before, pending);
                                   // The raw fields and the cover come from the first file alone,
                                   // so the tagger is pointed at it again after Read() has gone
                                   // through fFiles. The raw fields are listed for a single file
                                   // only, as the many-files editor isn't given them.
                                   tagger->Files = QStringList{fFiles.first()};
                                   if (ok && !many)
                                       tagger->ListAudioAllTags(rawLabels, rawValues, model);
                                   tagger->ReadFirstFileEmbeddedCover(cover);
                                   return ok;
                               });
    if (!read) {
        quorvel::ShowError(quorvel::TrText("File not found") + QLatin1Char('!'));
        return false;
    }
    std::unique_ptr<TEditFilesInfoForm> form;
    if (many) {
        auto* f = new TEditManyFilesInfoForm(oWindow);
        f->SetFileCount(int(fFiles.size()));
        form.reset(f);
    } else {
        auto* f = new TEditOneFilesInfoForm(oWindow);
        // A cover counts as present if it is embedded or if the tag names a picture file, even
        // when that file is not there.
        f->HadCover = !cover.isNull() || !before.Tag(etPictureFileName).trimmed().isEmpty();
        f->OtherNameOfCode = [this](TEnumTags fTag, const QString& fValue) { return otherNameOfCode(fTag, fValue); };
        form.reset(f);
        form->setWindowTitle(fFiles.first());
        form->Fields()->ShowRawTags(rawLabels, rawValues, model);
    }
    form->PickValues = [this](TEnumTags fTag, const QString& fText) { return pickValues(fTag, fText); };
    // The pickers are made once per edit, at their first use.
    auto trees = std::make_shared<QHash<int, quorvel::library::TPickTree>>();
    // The form's function and any copy of it share one table through the shared_ptr. A second
    // click on the same picker takes the tree from there and does not go to the worker again.
    form->PickTree = [this, trees](TEnumTags fTag) {
        auto it = trees->find(int(fTag));
        if (it == trees->end())
            it = trees->insert(int(fTag), pickTree(fTag));
        return *it;
    };
    form->PickTitle = oContext.Worker().LibraryFile();
    form->Open(before);
    form->Fields()->SetPictureFolder(QFileInfo(fFiles.first()).path());
    if (many)
        form->Fields()->SetChecked(oManyChecks);
    // The cover shown: embedded, else the picture file, else a picture on the web.
    std::unique_ptr<quorvel::library::TPictureDownload> download;
    if (!cover.isNull()) {
        form->Fields()->SetPicture(cover);
    } else if (const QString pic = before.Tag(etPictureFileName).trimmed(); !pic.isEmpty()) {
        // A path that is neither an existing file nor a web address shows no picture, and the text
        // in the field stays as it is.
        if (QFileInfo(pic).isFile()) {
            QImage img;
                    if (img.load(pic))
                form->Fields()->SetPicture(img);
        } else if (quorvel::library::TPictureDownload::IsWebAddress(pic)) {
            download = std::make_unique<quorvel::library::TPictureDownload>();
            // form.reset() further down destroys the frame while download still exists, so an
            // image may arrive after the frame is gone. The QPointer is null by then and the image
            // is dropped.
            QPointer<TTagFieldsFrame> fields = form->Fields();
            connect(download.get(), &quorvel::library::TPictureDownload::Finished, this, [fields](const QImage& fImage) {
                if (fields && !fImage.isNull())
                    fields->SetPicture(fImage);
            });
            download->Start(pic);
        }
    }
    // When BeforeShow is set it takes the place of exec(), and its return value stands for the
    // user's answer.
    const bool shown = BeforeShow ? BeforeShow(*form) : form->exec() == QDialog::Accepted;
    // Kept before the answer is looked at, so the check marks of a cancelled edit also come back
    // next time.
    if (many)
        oManyChecks = form->Fields()->Checked();
    if (!shown)
        return false;
    TAudioDataWrite record;
    if (!form->ReadBack(record))
        return false;
    // The record has been read back, so the editor can go before the cover question and the
    // progress window appear.
    form.reset();
    settleCover(record);
    // The result is taken from oLast and not from the return value. If the work never ran, oLast
    // is still empty and the edit counts as not written.
    onWorker(quorvel::TrText("Saving tracks metadata"),
             [&](TTagEdit& fEdit, const quorvel::TStopFlag* fStop, TLibManagerPlayer* fManager) {
                 oLast = fEdit.Write(fFiles, record, pending, fStop);
                 // Without keys no library row was touched, so there are no new names to check.
                 if (!oLast.Keys.isEmpty())
                     checkDuplicateCodes(fManager, oLast.Changed);
                 return !oLast.Written.isEmpty();
             });
    if (!oLast.Written.isEmpty())
        oLog = pending;
    if (!oLast.Failed.isEmpty()) {
        // Keeps the message short: 25 failures show 20 paths and "...", while exactly 20 show no
        // dots.
        QStringList shownFiles = oLast.Failed.mid(0, 20);
        if (oLast.Failed.size() > 20)
            shownFiles << QStringLiteral("...");
        quorvel::ShowWarning(quorvel::TrText("These files could not be written:") + QLatin1Char('\n') +
                             shownFiles.join(QLatin1Char('\n')));
    }
    if (oLast.Written.isEmpty())
        return false;
    oContext.Settings().MsgIndexLib = false;
    emit TagsEdited(oLast.Keys, oLast.Changed);
    return true;
}

// Returns false without asking anything when the log is empty. EditUndone is sent only when at
// least one file was restored, and after the worker is done, so listeners read the restored
// values.
bool TTagEditCommands::UndoLastEdit() {
    if (oLog.IsEmpty())
        return false;
    quorvel::library::TUndoResult result;
    onWorker(quorvel::TrText("Undo Operation"), [&](TTagEdit& fEdit, const quorvel::TStopFlag*, TLibManagerPlayer* fManager) {
        // Asked on the worker: the question is relayed to the window and waited for.
        result = fEdit.Undo(oLog, [](const QString& fPath) {
            return quorvel::AskQuestion(fPath + QLatin1Char('\n') +
                                        quorvel::TrText("was changed since the edit. Put back its former tags?"));
        });
        // The names put back may give a code a second name, as an edit may.
        if (!result.Restored.isEmpty())
            checkDuplicateCodes(fManager, result.Changed);
        return !result.Restored.isEmpty();
    });
    if (result.Restored.isEmpty())
        return false;
    emit EditUndone(result.Changed);
    return true;
}

void TTagEditCommands::ShowFileInformation(const QStringList& fFiles, int fCurrent) {
    if (fFiles.isEmpty()) {
        quorvel::ShowInformation(quorvel::TrText("No files selected"));
        return;
    }
    // fFiles is not empty here, which the form relies on when it limits fCurrent to the list.
    TFileInfoForm form(fFiles, fCurrent, oWindow);
    form.exec();
}

bool TTagEditCommands::ShowTagMapping() {
    if (!EditTagMapping(oWindow, oContext.Settings().CustomLabelsFileName()))
        return false;
    // The format objects copy the mapping when made: the next edit takes the new one.
    oTagger = std::make_unique<TTagger>();
    return true;
}

bool TTagEditCommands::ShowCustomTags(bool* fIdentifiersChanged) {
    // Set before the early return, so the caller finds a defined value without a library too.
    if (fIdentifiersChanged)
        *fIdentifiersChanged = false;
    if (!oContext.Worker().IsConnected())
        return false;
    const bool saved = EditCustomLabels(oWindow, oContext.Settings().CustomLabelsFileName(),
                                        oContext.Worker().LibraryFile(), fIdentifiersChanged);
    if (saved) {
        // Replaced before the signal goes out, so a listener that starts an edit already works
        // with the new tagger.
        oTagger = std::make_unique<TTagger>();
        emit CaptionsChanged();
    }
    return saved;
}

} // namespace quorvel::ui
