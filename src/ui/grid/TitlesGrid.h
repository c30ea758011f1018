#pragma once
// TTitlesGrid: the titles grid of the main window's lower part. It lists
// the titles of the newest selection the library worker answers (the first
// rows as soon as they are read, then the rest, the scroll position kept),
// over a model that reads the rows when they are drawn. From it the user
// sends titles to the playing queue, draws random tracks, copies texts to
// the clipboard, views a cover, opens a folder and chooses the columns.
// Commands that other windows carry out (file information, tag edit and its
// undo, copy or convert, removing folders) are signals with the selected
// titles; their menu items stay disabled while nothing is connected to them.
#include "ResultSnapshot.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QTableView;

namespace quorvel::context {
class TAppContext;
struct TSelectionResult;
} // namespace quorvel::context

namespace quorvel::gallery {
class TCoverForm;
}

namespace quorvel::grid {

class TTitlesModel;

class TTitlesGrid : public QWidget {
    Q_OBJECT
public:
    enum class TPlay { Now, Next, Last, First };
    // The grid's commands, for the main window's menus.
    enum class TCommand {
        PlayNow, PlayNext, PlayLast, PlayFirst, FilesInfo, CopyComposition, CopyTitles, CopyFolders,
        ViewCover, ShowHideColumns, EditTags, RemoveFolders, UndoEdit, CopyConvert, ExploreDirectory,
        RandomTracks
    };

    TTitlesGrid(quorvel::context::TAppContext& fContext, QWidget* fParent = nullptr);
    ~TTitlesGrid() override;

    // --- Rows ---
    // Shows fRows (rows of the same read fRead as those shown are appended,
    // anything else replaces them). The grid calls it itself for the
    // worker's newest requery; tests and benchmarks may call it directly.
    void SetTitles(const quorvel::db::TResultSnapshot& fRows, quint64 fRead = 0);
    const quorvel::db::TResultSnapshot& Titles() const;
    int RowCount() const;
    TTitlesModel& Model() const { return *oModel; }
    QTableView& View() const { return *oView; }
    // Snapshot rows of the selected rows, in selection order.
    QList<int> SelectedRows() const;
    // The count line: "All (12 tracks)", "No track #".
    QString CountLine() const;

    // --- Commands ---
    void Play(TPlay fCommand);
    // The selected titles to the end of the queue, nothing started (rows
    // dropped on the playing queue).
    void SelectedPlayLast();
    // fCount random titles of the listed ones to the queue (fClear: they
    // replace it and play). With fReload, when fewer titles are listed than
    // the library holds, fReload runs first (the main window's "Cancel
    // filter/Reload library data", answering its requery number) and the
    // draw waits for that requery's titles.
    void RandomTracks(int fCount, bool fClear, std::function<quint64()> fReload = {});
    // The total playing time of the listed titles in words (status panel 2).
    QString CalculatePlayingTime() const;
    qint64 PlayingSeconds() const { return oPlayingSeconds; }
    int SelectedFileNames(QStringList& fList) const;
    int SelectedColumnInfo(const QString& fField, QStringList& fList) const;
    int SelectedTracks(QStringList& fList) const { return SelectedColumnInfo(QStringLiteral("TITLE"), fList); }
    int SelectedDirectories(QStringList& fList) const {
        return SelectedColumnInfo(QStringLiteral("FILEDIR"), fList);
    }
    // TITLES keys (NDX) of the selected rows, in selection order.
    QList<qint64> SelectedKeys() const;
    void CopyTitlesToClipboard();
    void CopyFoldersToClipboard();
    void CopyCompositionToClipboard();
    void ViewCover();
    void ExploreDirectory();
    // The column chooser.
    void SetVisibleColumns();
    // The filter-field picker: on "Proceed" fFields and fCheckState take the
    // checked fields and true is answered; "Cancel": false, nothing changed.
    bool PickFilterFields(QStringList& fFields, quint64& fCheckState);
    // Sorts the listed titles by a column (put in order off the window
    // thread); fColumn -1: the order they were read in.
    void SortBy(int fColumn, Qt::SortOrder fOrder);
    QAction* Action(TCommand fCommand) const;
    // Enables the commands that need a receiver as their signals are
    // connected (called when the menu opens and when the grid takes focus).
    void UpdateCommands();

    // --- Settings ---
    void SetFontSize(int fPoints);
    // The pick-list file of the current flavor, handed to the tag editors.
    void SetPickListFile(const QString& fFile) { oPickListFile = fFile; }
    QString PickListFile() const { return oPickListFile; }
    // Custom captions changed: the headers are read again.
    void CustomCaptions();
    // The column layout as bytes, and back (false, default layout, for bytes
    // that are no layout).
    QByteArray SaveIOGridSettings() const;
    bool LoadIOGridSettings(const QByteArray& fBytes);
    // The same through the library (the worker stores or reads the layout of
    // the connected library); their request numbers.
    quint64 StoreLayout();
    quint64 RestoreLayout();
    // How folders are opened ("Explore directory"); the desktop's by default.
    void SetFolderOpener(std::function<bool(const QString&)> fOpener) { oOpenFolder = std::move(fOpener); }
    quorvel::gallery::TCoverForm& CoverForm() const { return *oCoverForm; }
    QPlainTextEdit* ClipboardWindow() const { return oClipText; }

signals:
    void PlayingTimeChanged(const QString& fText);
    void CountChanged(int fRows);
    // A sort asked for by SortBy has been shown.
    void Sorted(int fColumn, Qt::SortOrder fOrder);
    // Commands carried out elsewhere.
    void FilesInfoRequested(const QStringList& fPaths);
    void EditTagsRequested(const QStringList& fPaths, const QList<qint64>& fKeys);
    void UndoEditRequested();
    void CopyConvertRequested(const QStringList& fPaths);
    void RemoveFoldersRequested(const QStringList& fFolders);

protected:
    void changeEvent(QEvent* fEvent) override;
    bool eventFilter(QObject* fWatched, QEvent* fEvent) override;

private:
    struct TPending;
    void retranslate();
    void makeActions();
    void showMenu(const QPoint& fAt);
    void run(TCommand fCommand);
    bool needsReceiver(TCommand fCommand) const;
    void drawRandom(int fCount, bool fClear);
    void onSelection(quint64 fId, const quorvel::context::TSelectionResult& fResult);
    void onHead(quint64 fId, const quorvel::db::TResultSnapshot& fRows);
    void onFinished(quint64 fId, bool fOk);
    void sorted(quint64 fSort, const quorvel::db::TResultSnapshot& fRows, QList<int> fOrder);
    void titlesChanged();
    void showClipboard(const QString& fText);
    int focusedRow() const;
    void applyLayout(const std::function<void()>& fApply);

    quorvel::context::TAppContext& oContext;
    TTitlesModel* oModel = nullptr;
    QTableView* oView = nullptr;
    QLabel* oCount = nullptr;
    QMenu* oMenu = nullptr;
    QMenu* oCopyMenu = nullptr;
    QMenu* oEditMenu = nullptr;
    QList<QAction*> oActions;
    quorvel::gallery::TCoverForm* oCoverForm = nullptr;
    QPointer<QWidget> oClipWindow;
    QPlainTextEdit* oClipText = nullptr;
    std::unique_ptr<TPending> d;
    QString oPickListFile;
    qint64 oPlayingSeconds = 0;
    bool oApplyingLayout = false;
    std::function<bool(const QString&)> oOpenFolder;
};

} // namespace quorvel::grid
