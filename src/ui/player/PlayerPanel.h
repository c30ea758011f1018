#pragma once
// The right-hand panel of the main window: the control strip, the playing
// queue, the cover of the playing track with its information label, and the
// queue's status line. It follows the controller's signals, so tracks added
// by other regions show at once; the tool bar and the mini player call its
// transport handlers.
#include "Player.h"
#include "player/LineRecord.h"
#include "player/TrackTexts.h"

#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <utility>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class TBarPlayerForm;
class TPlayerControlFrame;
class TPlayerController;
class TQueueDelegate;
class TQueueModel;
class TQueueView;
class TTrackInfoFrame;
class TTrackRecNo;
struct TQueueChange;

namespace quorvel::context {
class TAppContext;
}

class TPlayerPanel : public QWidget {
    Q_OBJECT
public:
    TPlayerPanel(quorvel::context::TAppContext& fContext, QWidget* fParent = nullptr);
    ~TPlayerPanel() override;

    // At start: the queue of the last session (emptied and stopped first),
    // the focused row selected. At close: stop, then the last-play file.
    void RestoreLastPlay();
    void SaveOnClose();

    // A flavour name equal to "Classical" (or its French word) ignoring case
    // is the classical flavour, any other name the other flavour.
    void SetFlavor(const QString& fName);
    void SetFlavorKind(TEnumflavor fFlavor);
    TEnumflavor Flavor() const;
    // Line records as stored texts; a bad text leaves the record (false).
    bool SetLinesClassical(const QString& fText);
    bool SetLinesNotClassical(const QString& fText);
    QString GetLinesClassical() const { return oClassical.ToText(); }
    QString GetLinesNotClassical() const { return oOther.ToText(); }
    void SetLineRecords(const TLineRecord& fClassical, const TLineRecord& fOther);
    // The track-information toggles ("playrecord").
    void SetPlayRecord(const QString& fText);
    QString PlayRecord() const;
    void SetPictureWidth(int fWidth);
    int PictureWidth() const { return oPictureWidth; }
    void SetFontsize(int fPoints);
    int Fontsize() const { return oFontSize; }
    // Width of the CD track number for a font size (other sizes: fCurrent).
    static int TrackColumnWidth(int fPoints, int fCurrent);

    // After tracks were added: with fForce from the first row, otherwise the
    // cursor row when nothing plays.
    void LoadListAndPlay(bool fForce);
    void ClearPlayList();
    QString SelectedFileName() const;
    QStringList SelectedFileNames() const;

    // Playlist files (the dialogs call these).
    bool SavePlayListTo(const QString& fFile);
    int LoadPlayListFrom(const QString& fFile, bool fReplace);
    // The playlist folder the dialogs open in first.
    static QString PlayListFolder();
    // Files and folders dropped from a file manager; the count added.
    int AddDroppedPaths(const QStringList& fPaths);
    // Writes a rating (None: "5".."0", empty to delete) to the cursor row's
    // file and the library, on the library worker; the row follows when done.
    void RateCursorRow(const QString& fRating);

    TBarPlayerForm* MiniPlayer() const { return oMini; }
    TQueueView* View() const { return oView; }
    TQueueModel* Model() const { return oModel; }
    TPlayerControlFrame* ControlFrame() const { return oControl; }
    TTrackInfoFrame* TrackInfo() const { return oInfo; }
    QString StatusPosition() const;
    QString StatusDuration() const;
    QPixmap Cover() const { return oCoverPicture; }
    QMenu* QueueMenu() const { return oQueueMenu; }
    QAction* EditDisplayAction() const { return oEditDisplay; }
    bool Grouped() const;

public slots:
    void PlayClicked();
    void PauseClicked();
    void StopClicked();
    void NextClicked();
    void PreviousClicked();
    void RewindClicked();
    void ForwardClicked();
    void LoopSelected(int fIndex);
    // 0 to 2: a random order by titles, compositions, albums; 3 the original order.
    void RandomizeSelected(int fIndex);
    // 0 save, 1 load replacing, 2 load adding, 3 send to the external player.
    void PlaylistSelected(int fIndex);
    // 0 no action, 1 to 6: 5 to 0 stars, 7 delete the rating.
    void RatingSelected(int fIndex);
    // 0 selected files information, 1 locate the selected file for editing.
    void InformationSelected(int fIndex);
    void SendToExternalPlayer();
    void EditDisplay();
    void RemoveSelected();
    // Group actions: rows grouped under their first line (both lines must
    // show), all groups collapsed; back to the two lines in the original order;
    // every group opened or closed.
    void GroupRows();
    void UngroupRows();
    void ExpandGroups();
    void ContractGroups();
    void OpenContainingFolder();
    void CopyConvertTracks();

signals:
    void ShowFilesInfoRequested(const QStringList& fPaths);
    void LocateFileRequested(const QString& fPath);
    void CopyConvertRequested(const QStringList& fPaths);
    // Drops from the other regions (the fixed panel, the cover gallery, the titles grid).
    void PlayFromFixedPanelRequested();
    void PlayFromCoverViewRequested();
    void PlayFromTitlePanelRequested();
    // A rating was written to the file (and the library when connected).
    void RatingWritten(const QString& fPath, const QString& fRating, bool fOk);
    // The line records or the toggles changed (the layout keeps them).
    void LayoutChanged();

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void Retranslate();
    void buildMenu();
    void applyLineRecord();
    void onStateChanged(TPlayerState fState);
    void onTrackChanged(int fRecNo, const TTrackRecNo& fTrack);
    void onQueueChanged(const TQueueChange& fChange);
    void refreshTrackDisplay();
    void refreshCover();
    void clearDisplay();
    void refreshStatus();
    void selectOnly(int fRecNo);
    int cursorRecNo() const;
    void onRowsDropped(const QList<int>& fRecNos, int fTarget);
    void applyPictureSize();

    quorvel::context::TAppContext& oContext;
    TPlayerController& oController;
    TQueueModel* oModel = nullptr;
    TQueueDelegate* oDelegate = nullptr;
    TQueueView* oView = nullptr;
    TPlayerControlFrame* oControl = nullptr;
    QLabel* oCover = nullptr;
    TTrackInfoFrame* oInfo = nullptr;
    QWidget* oBottom = nullptr;
    QSplitter* oSplitter = nullptr;
    QLabel* oStatusPosition = nullptr;
    QLabel* oStatusDuration = nullptr;
    TBarPlayerForm* oMini = nullptr;
    QMenu* oQueueMenu = nullptr;
    QMenu* oFieldsMenu = nullptr;
    QMenu* oGroupMenu = nullptr;
    QAction *oGroup = nullptr, *oUngroup = nullptr, *oExpand = nullptr, *oContract = nullptr;
    QAction *oEditDisplay = nullptr, *oClassicalFormat = nullptr, *oOtherFormat = nullptr, *oRemove = nullptr,
            *oOpenFolder = nullptr, *oCopyConvert = nullptr;

    TLineRecord oClassical = TLineRecord::DefaultClassical();
    TLineRecord oOther = TLineRecord::DefaultOther();
    int oFontSize = 8;
    int oPictureWidth = 140;
    int oCoverRecNo = -1; // queue row whose cover is shown; -1 forces a reload
    QPixmap oCoverPicture;
    qint64 oQueueMs = 0;
    TTrackRecNo oTrack;
    QHash<quint64, std::pair<int, QString>> oRatings; // worker command -> row and rating
    bool oRatingsWired = false;
};
