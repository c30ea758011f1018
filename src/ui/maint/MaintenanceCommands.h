#pragma once
// TMaintenanceCommands: the library maintenance commands of the main window's
// menus, one method per command. Each asks its questions on the window's
// thread, then runs the work on the library worker inside the modal progress
// window (TLoopInteruptionForm); LibraryChanged asks the main window to load
// the library data again once the command is over.
#include "TagTypes.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;
class TLibrarySession;

namespace quorvel::context {
class TAppContext;
}

namespace quorvel::ui {

class TMaintenanceCommands : public QObject {
    Q_OBJECT
public:
    explicit TMaintenanceCommands(quorvel::context::TAppContext& fContext, QObject* fParent = nullptr);

    // "Re-index library": the choice window, then the re-index of the
    // checked tags and a compaction.
    void ReindexLibrary(QWidget* fParent);
    // "Display ( Unassigned )" (a check item): stores fChecked in the
    // settings, then re-indexes as above.
    void DisplayUnassigned(QWidget* fParent, bool fChecked);
    void CompactLibrary(QWidget* fParent);
    // "Synchronize FTS Table".
    void SynchronizeFTS(QWidget* fParent);
    // "Remove selected folders from library" (Ctrl+D; Delete and Ctrl+D in the
    // titles grid with fFromMenu false): the folders of fSelectedFiles.
    void RemoveSelectedFolders(QWidget* fParent, const QStringList& fSelectedFiles, bool fFromMenu = true);
    void ReconstituteLibrary(QWidget* fParent);
    void RemoveDuplicateEntries(QWidget* fParent);
    void EmptyLibrary(QWidget* fParent);
    void LibraryVersion(QWidget* fParent);
    // The re-index of fTags without the choice window (also after "Undo
    // edit"): the lookups rebuilt, the library compacted, then the check of
    // the duplicated genre and instrument codes.
    void ReindexTags(QWidget* fParent, TSetEnumTags fTags);
    // "About LAME": the first line of "lame --version".
    void AboutLame(QWidget* fParent);

    // Chooses the folders of "Reconstitute the library" (fStart: the folder
    // shown first); empty: cancelled. A plain folder dialog unless replaced.
    std::function<QStringList(QWidget* fParent, const QString& fStart)> ChooseFolders;
    // Shows the list of duplicate files (a text window unless replaced).
    std::function<void(QWidget* fParent, const QString& fTitle, const QStringList& fLines)> ShowList;

signals:
    // The command is over: the library data should be loaded again.
    void LibraryChanged();
    // A command that disables its menu items runs (true) or ended (false).
    void Busy(bool fBusy);

private:
    bool connectedGuard() const;
    // Runs fWork on the worker inside the progress window captioned fCaption.
    bool runModal(QWidget* fParent, const QString& fCaption, std::function<bool(TLibrarySession&)> fWork);
    QString libraryName() const;

    quorvel::context::TAppContext& oContext;
};

} // namespace quorvel::ui
