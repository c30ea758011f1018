/*
 * Keeps the shown order of the queue as RecNos and answers the roles by looking each row up in the
 * player's table. A structural change resets the model through rebuild, while an updated row or a
 * new track only emits dataChanged. Thumbnails come from the cache, from the player directly, or
 * from a job on oLoader whose result is posted back to thumbnailReady on the model's thread.
 * oGeneration ties each job to the cache it was started for.
 */
#include "player/QueueModel.h"

#include "PlayerController.h"

#include <QImage>

#include <algorithm>

TQueueModel::TQueueModel(TPlayerController& fController, QObject* fParent)
    : QAbstractListModel(fParent), oController(fController), oThumbs(400) {
    connect(&oController, &TPlayerController::QueueChanged, this, &TQueueModel::onQueueChanged);
    connect(&oController, &TPlayerController::TrackChanged, this,
            [this](int fRecNo, const TTrackRecNo&) { onTrackChanged(fRecNo); });
    // Read here because a track may have been loaded before the model began to listen to
    // TrackChanged.
    oPlayingRecNo = oController.CurrentRecNo();
    // With one thread, two jobs never call ThumbnailFor at the same time.
    oLoader.setMaxThreadCount(1);
    rebuild(true);
}

TQueueModel::~TQueueModel() {
    // Jobs hold a bare pointer to the model and a reference to the player, so the queued ones are
    // dropped and the running one is awaited before the members go.
    oLoader.clear();
    oLoader.waitForDone();
}

void TQueueModel::forgetThumbnails() {
    oThumbs.clear();
    oPending.clear();
    oLoader.clear();
    // Clearing the pool does not stop a job that already runs; the new number makes thumbnailReady
    // ignore its result.
    ++oGeneration;
}

QPixmap TQueueModel::thumbnail(const TPlayerRow& fRow) const {
    if (QPixmap* p = oThumbs.object(fRow.RecNo))
        return *p;
    const TPlayer& player = oController.Player();
    const int side = oThumbSide;
    const auto scaled = [side](const QByteArray& fBytes) {
        QImage image = QImage::fromData(fBytes);
        return image.isNull() ? image
                              : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    // In memory already, or from the cover store (which answers on this thread only).
    if (!fRow.Thumbnail.isEmpty() || player.CoversClass) {
        // A picture that cannot be decoded is cached as a null pixmap, so it is not tried again at
        // each paint.
        const QImage image = scaled(fRow.Thumbnail.isEmpty() ? player.ThumbnailFor(fRow) : fRow.Thumbnail);
        auto* p = new QPixmap(QPixmap::fromImage(image));
        oThumbs.insert(fRow.RecNo, p);
        return *p;
    }
    // Each repaint asks again, and a RecNo already waiting must not start a second job.
    if (oPending.contains(fRow.RecNo))
        return {};
    oPending.insert(fRow.RecNo);
    auto* self = const_cast<TQueueModel*>(this);
    const quint64 generation = oGeneration;
    // The row and the side are copied into the job, which then does not depend on the table's
    // storage for them. It delivers a QImage, because QPixmap belongs to the GUI thread.
    oLoader.start([self, &player, row = fRow, generation, scaled] {
        const QImage image = scaled(player.ThumbnailFor(row));
        QMetaObject::invokeMethod(
            self,
            [self, recNo = row.RecNo, generation, image] { self->thumbnailReady(recNo, generation, image); },
            Qt::QueuedConnection);
    });
    return {};
}

void TQueueModel::thumbnailReady(int fRecNo, quint64 fGeneration, const QImage& fImage) {
    // Tested before oPending is touched: the same RecNo may already be pending again for the newer
    // generation.
    if (fGeneration != oGeneration)
        return;
    oPending.remove(fRecNo);
    oThumbs.insert(fRecNo, new QPixmap(QPixmap::fromImage(fImage)));
    const int row = RowOf(fRecNo);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {ThumbnailRole});
}

void TQueueModel::rebuild(bool fForgetThumbnails) {
    beginResetModel();
    const TPlayerTable& table = oController.Player().Table();
    oOrder = table.Order();
    oRowOfRecNo.clear();
    oRowOfRecNo.reserve(int(oOrder.size()));
    for (size_t i = 0; i < oOrder.size(); ++i)
        oRowOfRecNo.insert(oOrder[i], int(i));
    // This maps to the place in the table's storage, which need not match the shown order: with
    // the order 7, 3, 9, RecNo 3 is row 1 wherever it is stored.
    oTableIndex.clear();
    oTableIndex.reserve(int(table.Rows().size()));
    for (size_t i = 0; i < table.Rows().size(); ++i)
        oTableIndex.insert(table.Rows()[i].RecNo, i);
    if (fForgetThumbnails)
        forgetThumbnails();
    endResetModel();
}

void TQueueModel::onQueueChanged(const TQueueChange& fChange) {
    if (fChange.Kind != TQueueChange::Updated) {
        // RecNos start again after a reset or a clear; otherwise a RecNo keeps its row.
        rebuild(fChange.Kind == TQueueChange::Reset || fChange.Kind == TQueueChange::Cleared);
        return;
    }
    for (int recNo : fChange.RecNos) {
        const int row = RowOf(recNo);
        if (row >= 0)
            emit dataChanged(index(row), index(row));
    }
}

void TQueueModel::onTrackChanged(int fRecNo) {
    // The old row is found before oPlayingRecNo changes, and both rows are announced after it,
    // since views then read PlayingRole back.
    const int before = RowOf(oPlayingRecNo);
    oPlayingRecNo = fRecNo;
    const int after = RowOf(fRecNo);
    if (before >= 0)
        emit dataChanged(index(before), index(before), {PlayingRole});
    if (after >= 0)
        emit dataChanged(index(after), index(after), {PlayingRole});
}

void TQueueModel::RefreshTexts() {
    if (!oOrder.empty())
        emit dataChanged(index(0), index(int(oOrder.size()) - 1));
}

void TQueueModel::SetThumbnailSide(int fSide) {
    if (fSide == oThumbSide)
        return;
    oThumbSide = fSide;
    forgetThumbnails();
    RefreshTexts();
}

int TQueueModel::rowCount(const QModelIndex& fParent) const {
    return fParent.isValid() ? 0 : int(oOrder.size());
}

int TQueueModel::RowOf(int fRecNo) const {
    return oRowOfRecNo.value(fRecNo, -1);
}

int TQueueModel::RecNoAt(int fRow) const {
    return fRow >= 0 && size_t(fRow) < oOrder.size() ? oOrder[size_t(fRow)] : -1;
}

const TPlayerRow* TQueueModel::QueueRow(int fRow) const {
    const int recNo = RecNoAt(fRow);
    const auto it = oTableIndex.constFind(recNo);
    const auto& rows = oController.Player().Table().Rows();
    // The stored index may be past the end or lead to another RecNo if the table changed after the
    // last rebuild. The result points into the table's rows, so it must not be kept across a queue
    // change.
    if (it == oTableIndex.cend() || *it >= rows.size() || rows[*it].RecNo != recNo)
        return oController.Player().Table().Find(recNo); // the queue moved under us: look it up
    return &rows[*it];
}

Qt::ItemFlags TQueueModel::flags(const QModelIndex& fIndex) const {
    const Qt::ItemFlags f = QAbstractListModel::flags(fIndex);
    // The invalid index stands for the area outside the rows, which takes drops too.
    return fIndex.isValid() ? f | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : f | Qt::ItemIsDropEnabled;
}

// A row line without the separators of empty fields.
static QString tidyLine(const QString& fLine) {
    static const QString sep = QStringLiteral(" » ");
    // "Bach »  » Mass" becomes "Bach » Mass".
    QStringList parts = fLine.split(QStringLiteral("»"));
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    return kept.join(sep);
}

static int ratingStars(const QString& fRating) {
    bool ok = false;
    const int r = fRating.trimmed().toInt(&ok);
    // "7" becomes 5 and "-2" becomes 0, while "4.5" is no integer and counts as unrated.
    return ok ? std::clamp(r, 0, 5) : -1;
}

QVariant TQueueModel::data(const QModelIndex& fIndex, int fRole) const {
    const TPlayerRow* row = fIndex.isValid() ? QueueRow(fIndex.row()) : nullptr;
    if (!row)
        return {};
    const TPlayer& player = oController.Player();
    switch (fRole) {
    case Line1Role:
        return tidyLine(player.Line1(*row));
    case Line2Role:
        return tidyLine(player.Line2(*row));
    case TrackNumberRole:
        return row->TrackNumber;
    case RatingRole:
        return ratingStars(row->Rating);
    case RecNoRole:
        return row->RecNo;
    case PlayingRole:
        return row->RecNo == oPlayingRecNo;
    case FilePathRole:
        return row->FilePath;
    case Qt::ToolTipRole:
        return row->FilePath;
    case ThumbnailRole:
        return thumbnail(*row);
    default:
        return {};
    }
}
