#pragma once
// The playing queue as a list model: one item per queue row in the queue's
// active order, following the controller's queue and track signals. Rows are
// read from the queue when drawn; the model keeps only the order and a cache
// of decoded thumbnails. A thumbnail not yet read is read on a thread of its
// own (the files are opened there) and the row is drawn again when it is ready.
#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

#include <vector>

class TPlayerController;
struct TPlayerRow;
struct TQueueChange;

class TQueueModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum TRole {
        Line1Role = Qt::DisplayRole,
        Line2Role = Qt::UserRole + 1,
        TrackNumberRole,
        RatingRole,    // int 0..5, -1 unrated
        ThumbnailRole, // QPixmap
        RecNoRole,
        PlayingRole, // bool: the row whose track is playing, paused or loaded
        FilePathRole
    };
    static constexpr const char* kMimeRows = "application/x-quorvel-queue-rows";

    explicit TQueueModel(TPlayerController& fController, QObject* fParent = nullptr);
    ~TQueueModel() override;

    int rowCount(const QModelIndex& fParent = {}) const override;
    QVariant data(const QModelIndex& fIndex, int fRole) const override;
    Qt::ItemFlags flags(const QModelIndex& fIndex) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    // The row of a RecNo in the shown order (-1 when none), and back.
    int RowOf(int fRecNo) const;
    int RecNoAt(int fRow) const;
    const TPlayerRow* QueueRow(int fRow) const;
    // Side of the square thumbnails (the row height).
    void SetThumbnailSide(int fSide);
    // Every row's texts are read again (line specifications or flavour changed).
    void RefreshTexts();

private:
    void rebuild(bool fForgetThumbnails);
    void onQueueChanged(const TQueueChange& fChange);
    void onTrackChanged(int fRecNo);
    QPixmap thumbnail(const TPlayerRow& fRow) const;
    void thumbnailReady(int fRecNo, quint64 fGeneration, const QImage& fImage);
    void forgetThumbnails();

    TPlayerController& oController;
    std::vector<int> oOrder; // RecNos in the shown order
    QHash<int, int> oRowOfRecNo;
    QHash<int, size_t> oTableIndex; // RecNo -> index in the queue's rows
    mutable QCache<int, QPixmap> oThumbs;
    int oThumbSide = 32;
    mutable QSet<int> oPending; // RecNos whose thumbnail is being read
    mutable QThreadPool oLoader;
    quint64 oGeneration = 0; // results of an older generation are dropped
    int oPlayingRecNo = -1;
};
