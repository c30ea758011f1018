/*
 * Turns the listed titles into a wall of cover cards and keeps their pictures in two caches. New
 * titles, kind or sort lead to rebuild, which groups the cards through RunOffThread and hands them
 * to the model. Drawing asks CoverOf, which looks in the scaled cache, then in the decoded one,
 * and otherwise queues the digest; loadPending sends queued digests to the library worker in
 * batches, and onFinished stores the pictures and tells the model. The caches, queues and cards
 * are used on the window thread, while the jobs work on copies or on a result they share with it.
 */
#include "gallery/CoverGallery.h"

#include "AppContext.h"
#include "DBCovers.h"
#include "Language.h"
#include "LibManagerPlayer.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "PlayerController.h"
#include "Settings.h"
#include "Translate.h"
#include "UserMessages.h"
#include "gallery/GalleryModel.h"
#include "gallery/GallerySortForm.h"
#include "gallery/OffThread.h"
#include "grid/GridRows.h"
#include "grid/GridTexts.h"
#include "player/ExternalPlayer.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel::gallery {

using quorvel::context::TLibraryWorker;
using quorvel::context::TSelectionResult;
using quorvel::db::TResultSnapshot;

namespace {
constexpr int kStoredSide = 256;                 // covers are stored at most this wide
// Both limits are in KB, the unit of the costs given on insert. A 256 x 256 picture at 4 bytes a
// pixel costs 256, so about 384 of them fit here.
constexpr int kImageCacheKb = 96 * 1024;         // decoded covers
constexpr int kScaledCacheKb = 48 * 1024;        // covers at the card size
constexpr int kBatch = 48;                       // covers read per worker request

int costKb(const QImage& fImage) {
    // A null picture, kept to remember that a digest has no cover, has 0 bytes; the minimum of 1
    // makes it count towards the limit as well.
    return std::max<int>(1, int(fImage.sizeInBytes() / 1024));
}

QImage noCover() {
    // Loaded once and kept for the life of the program, as CoverOf may need it for many cards in a
    // row.
    static const QImage image = [] {
        QImage i(TDBCovers::NoCoverFileName());
        if (i.isNull()) {
            i = QImage(64, 64, QImage::Format_RGB32);
            i.fill(QColor(90, 90, 90));
        }
        return i;
    }();
    return image;
}
} // namespace

TCoverGallery::TCoverGallery(quorvel::context::TAppContext& fContext, QWidget* fParent)
    : QWidget(fParent), oContext(fContext) {
    quorvel::grid::RegisterGridTexts();
    oImages.setMaxCost(kImageCacheKb);
    oScaled.setMaxCost(kScaledCacheKb);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout();
    oSortLabel = new QLabel(this);
    oSortButton = new QPushButton(this);
    oKindLabel = new QLabel(this);
    oSlider = new QSlider(Qt::Horizontal, this);
    oSlider->setRange(kMinCoverSize, kMaxCoverSize);
    oSlider->setFixedWidth(160);
    bar->addWidget(oSortLabel);
    bar->addWidget(oSortButton);
    bar->addStretch(1);
    bar->addWidget(oKindLabel);
    bar->addWidget(oSlider);
    layout->addLayout(bar);

    oModel = new TGalleryModel(*this);
    oView = new QListView(this);
    oView->setViewMode(QListView::IconMode);
    oView->setMovement(QListView::Static);
    oView->setResizeMode(QListView::Adjust);
    oView->setWrapping(true);
    oView->setUniformItemSizes(true);
    // Thousands of cards are laid out a batch per turn of the event loop.
    oView->setLayoutMode(QListView::Batched);
    oView->setBatchSize(2000);
    oView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Selected cards dragged onto the playing queue are played last.
    oView->setDragEnabled(true);
    oView->setDragDropMode(QAbstractItemView::DragOnly);
    oView->setDefaultDropAction(Qt::CopyAction);
    oView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oView->setTextElideMode(Qt::ElideRight);
    oView->setContextMenuPolicy(Qt::CustomContextMenu);
    oView->setModel(oModel);
    layout->addWidget(oView, 1);

    oMenu = new QMenu(this);
    const std::pair<const char*, const char*> items[] = {
        {"Play now", "Ctrl+Y"}, {"Play last", "Ctrl+L"}, {"Play first", "Ctrl+F"}, {"Clear List", ""}};
    for (int i = 0; i < 4; ++i) {
        auto* a = new QAction(this);
        if (*items[i].second)
            a->setShortcut(QKeySequence(QString::fromLatin1(items[i].second)));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        oMenu->addAction(a);
        // The menu alone would not do: the action must also belong to the gallery for its shortcut
        // to work while the focus is on the gallery or a child of it.
        addAction(a);
        oActions << a;
    }
    connect(oActions[0], &QAction::triggered, this, [this] { Play(TPlay::Now); });
    connect(oActions[1], &QAction::triggered, this, [this] { Play(TPlay::Last); });
    connect(oActions[2], &QAction::triggered, this, [this] { Play(TPlay::First); });
    connect(oActions[3], &QAction::triggered, this, [this] { oContext.Player().Clear(); });
    connect(oView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& fAt) { oMenu->popup(oView->viewport()->mapToGlobal(fAt)); });
    connect(oView, &QAbstractItemView::clicked, this, &TCoverGallery::clicked);
    connect(oView, &QAbstractItemView::doubleClicked, this, [this] { Play(TPlay::First); });
    connect(oSortButton, &QPushButton::clicked, this, &TCoverGallery::ChangeSortingOrder);
    connect(oSlider, &QSlider::valueChanged, this, [this](int fValue) { SetCoverSize(fValue); });

    TLibraryWorker& worker = oContext.Worker();
    connect(&worker, &TLibraryWorker::SelectionReady, this, &TCoverGallery::onSelection);
    connect(&worker, &TLibraryWorker::CommandFinished, this, &TCoverGallery::onFinished);

    // The stored size may lie outside the range, so it is clamped before applySize builds the icon
    // size and grid from it.
    oCoverSize = std::clamp(oContext.Settings().CoverSize, kMinCoverSize, kMaxCoverSize);
    // Must come before retranslate(): that ends in showSortText, which writes the sort back to the
    // settings and would store an empty one while oSortFields is still empty.
    oSortFields = SortFieldsOf(KnownSortCaptions(oContext.Settings().CoverSort));
    applySize();
    retranslate();
}

TCoverGallery::~TCoverGallery() = default;

void TCoverGallery::retranslate() {
    oSortButton->setText(quorvel::TrText("Change sorting order"));
    oSortButton->setToolTip(quorvel::TrText("Change sorting order"));
    oKindLabel->setText(oCompositions ? quorvel::TagCaption(etComposition, quorvel::Language())
                                      : quorvel::TrText("Album"));
    oSlider->setToolTip(quorvel::TrText("Card size: %1 pixels").arg(oCoverSize));
    // The same order as the items in the constructor, since the actions are found by index only.
    const char* texts[] = {"Play now", "Play last", "Play first", "Clear List"};
    for (int i = 0; i < 4; ++i)
        oActions[i]->setText(quorvel::TrText(texts[i]));
    // The sort text is made of captions: said again in the new language.
    showSortText();
}

void TCoverGallery::showSortText() {
    // The fields are the lasting form of the sort; the text is derived from them each time, so a
    // change of language alters the words and not the order of the cards.
    const QStringList captions = SortCaptionsOf(oSortFields);
    oSortText = captions.isEmpty()
                    ? quorvel::TagCaption(oCompositions ? etComposition : etAlbum, quorvel::Language())
                    : captions.join(QLatin1Char('+'));
    // The label then shows the caption of the kind, but the setting stays empty, so that a default
    // is not stored as a sort the user chose.
    oContext.Settings().CoverSort = captions.isEmpty() ? QString() : oSortText;
    oSortLabel->setText(oSortText);
}

void TCoverGallery::changeEvent(QEvent* fEvent) {
    if (quorvel::ui::IsLanguageChange(fEvent))
        retranslate();
    QWidget::changeEvent(fEvent);
}

// --- Cards ---

void TCoverGallery::SetAlbumOrCompo(QChar fKind) {
    const QChar k = fKind.toUpper();
    if (k != QLatin1Char('A') && k != QLatin1Char('C'))
        return;
    oCompositions = k == QLatin1Char('C');
    // Follows the new oCompositions, because the kind label and the default sort text depend on
    // it.
    retranslate();
    rebuild();
}

void TCoverGallery::SetTitles(const TResultSnapshot& fTitles) {
    oTitles = fTitles;
    rebuild();
}

void TCoverGallery::SetFixedPanelRows(const TResultSnapshot& fAlbums, const TResultSnapshot& fCompositions) {
    // No rebuild here: these rows are used only by clicked(), to find the key of a card's caption.
    oAlbums = fAlbums;
    oCompositionsRows = fCompositions;
}

void TCoverGallery::onSelection(quint64 fId, const TSelectionResult& fResult) {
    if (!oContext.Worker().IsLatestRequery(fId))
        return;
    // A panel missing from the result keeps its earlier rows.
    for (const auto& panel : fResult.Panels) {
        if (panel.Tag == etAlbum)
            oAlbums = panel.Rows;
        else if (panel.Tag == etComposition)
            oCompositionsRows = panel.Rows;
    }
    SetTitles(fResult.Titles);
}

void TCoverGallery::SetSortText(const QString& fText) {
    // Captions become fields here, and showSortText makes the text again from those fields, so an
    // unknown caption shows up neither in the label nor in the settings.
    oSortFields = SortFieldsOf(KnownSortCaptions(fText));
    showSortText();
    rebuild();
}

void TCoverGallery::rebuild() {
    const QStringList fields = oSortFields;
    // Each build takes a number and only the newest may set cards. If build 5 starts while 4 is
    // still grouping, the result of 4 is dropped even when it comes last.
    const quint64 build = ++oBuild;
    const TResultSnapshot titles = oTitles;
    const bool compositions = oCompositions;
    // Made off the window thread: 100,000 titles take a while to group.
    RunOffThread(
        this, [titles, compositions, fields] { return MakeCards(titles, compositions, fields); },
        [this, build](QList<TGalleryCard> fCards) {
            if (build != oBuild)
                return;
            oModel->SetCards(std::move(fCards));
            emit CardsChanged(CardCount());
        });
}

int TCoverGallery::CardCount() const {
    return oModel->rowCount();
}

const QList<TGalleryCard>& TCoverGallery::Cards() const {
    return oModel->Cards();
}

void TCoverGallery::ChangeSortingOrder() {
    TGallerySortForm form(SortCaptionsOf(oSortFields), this);
    form.move(oSortButton->mapToGlobal(QPoint(30, 4)));
    if (form.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = form.SortOrder();
    // Goes through the sort text like any other change of sort, which also saves it and makes the
    // cards again.
    SetSortText(chosen.join(QLatin1Char('+')));
}

// --- Size ---

void TCoverGallery::SetCoverSize(int fPixels) {
    const int size = std::clamp(fPixels, kMinCoverSize, kMaxCoverSize);
    // Returning early spares the scaled pictures, which applySize throws away. A request for 300
    // is clamped to 250, so repeating it changes nothing.
    if (size == oCoverSize && oView->iconSize().width() == size)
        return;
    oCoverSize = size;
    oContext.Settings().CoverSize = size;
    applySize();
}

void TCoverGallery::applySize() {
    {
        // Without the blocker setValue would emit valueChanged and come back into SetCoverSize.
        const QSignalBlocker block(oSlider);
        oSlider->setValue(oCoverSize);
    }
    oSlider->setToolTip(quorvel::TrText("Card size: %1 pixels").arg(oCoverSize));
    // Only the scaled pictures depend on the card size. The decoded ones stay, so a new size needs
    // no further reading of covers still in the cache.
    oScaled.clear();
    oView->setIconSize(QSize(oCoverSize, oCoverSize));
    // Leaves room for two lines of text below the picture: at size 128 with a font height of 16 a
    // cell is 140 wide and 128 + 32 + 12 = 172 high.
    oView->setGridSize(QSize(oCoverSize + 12, oCoverSize + oView->fontMetrics().height() * 2 + 12));
    oPlaceholder = QPixmap(oCoverSize, oCoverSize);
    oPlaceholder.fill(QColor(200, 200, 200));
    oModel->AllCoversChanged();
}

// --- Covers ---

bool TCoverGallery::CoverLoaded(const QString& fMD5) const {
    return oImages.contains(fMD5);
}

QPixmap TCoverGallery::CoverOf(int fCard) const {
    if (fCard < 0 || fCard >= CardCount())
        return {};
    const QString& md5 = Cards().at(fCard).MD5;
    if (const QPixmap* p = oScaled.object(md5))
        return *p;
    const QImage* image = oImages.object(md5);
    // No entry means not read yet, or pushed out of the cache, and the cover is requested again.
    // An entry holding a null picture means it was read and there is none; that draws the no-cover
    // picture without another request.
    if (!image) {
        const_cast<TCoverGallery*>(this)->requestCover(md5);
        return oPlaceholder;
    }
    const QImage& source = image->isNull() ? noCover() : *image;
    auto* scaled = new QPixmap(QPixmap::fromImage(
        source.scaled(oCoverSize, oCoverSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Copied before the insert: the cache takes ownership of the pointer and may delete the pixmap
    // at once if it does not fit.
    const QPixmap out = *scaled;
    // Cost in KB at 4 bytes a pixel: 128 x 128 gives 64.
    oScaled.insert(md5, scaled, std::max<int>(1, int(qint64(out.width()) * out.height() * 4 / 1024)));
    return out;
}

void TCoverGallery::requestCover(const QString& fMD5) {
    // A digest waits in oPending until it is sent and in oLoading until its batch is finished, so
    // cards redrawn meanwhile do not ask for it twice.
    if (oLoading.contains(fMD5) || oPending.contains(fMD5))
        return;
    oPending.insert(fMD5);
    if (!oLoadQueued) {
        oLoadQueued = true;
        // A delay of 0 runs loadPending on a later turn of the event loop, so the requests of one
        // painting pass are gathered into common batches.
        QTimer::singleShot(0, this, &TCoverGallery::loadPending);
    }
}

void TCoverGallery::loadPending() {
    // Cleared first, so that a request made from now on queues a new run.
    oLoadQueued = false;
    while (!oPending.isEmpty()) {
        QStringList batch;
        // 120 waiting digests give batches of 48, 48 and 24. The loop has no step of its own
        // because erase already returns the next position.
        for (auto it = oPending.begin(); it != oPending.end() && batch.size() < kBatch;)
            batch << *it, it = oPending.erase(it);
        for (const QString& d : batch)
            oLoading.insert(d);
        // Shared by the job and oBatches: the worker fills it, and the window thread reads it only
        // once the command is reported as finished.
        auto out = std::make_shared<QHash<QString, QImage>>();
        const quint64 id = oContext.Worker().Run([batch, out](TLibrarySession& fSession) {
            TLibManagerPlayer* man = fSession.Manager();
            if (!man || !fSession.Connected() || !man->Covers())
                return false;
            for (const QString& d : batch) {
                QImage image;
                // Shrunk on the worker, so the window thread never holds full-size scans: 1000 x
                // 500 becomes 256 x 128.
                if (man->Covers()->AssignCoverToPicture(d, image) && (image.width() > kStoredSide ||
                                                                       image.height() > kStoredSide))
                    image = image.scaled(kStoredSide, kStoredSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                out->insert(d, image); // a null picture: no cover stored, the no-cover picture is drawn
            }
            return true;
        });
        // onFinished knows its own batches by this id, so the entry has to be there before the
        // finished signal is handled.
        oBatches.insert(id, out);
    }
}

void TCoverGallery::onFinished(quint64 fId, bool fOk) {
    auto it = oBatches.find(fId);
    // The worker reports other commands through the same signal; those ids are not in oBatches.
    if (it == oBatches.end())
        return;
    const std::shared_ptr<QHash<QString, QImage>> out = it.value();
    oBatches.erase(it);
    if (!fOk) {
        // Nothing was stored, so the digests must leave oLoading or requestCover would refuse them
        // the next time their cards are drawn.
        oLoading.clear();
        return;
    }
    for (auto i = out->cbegin(); i != out->cend(); ++i) {
        oLoading.remove(i.key());
        // The cache owns the new copy. It goes in before CoverChanged, so a card redrawn in answer
        // finds its picture.
        oImages.insert(i.key(), new QImage(i.value()), costKb(i.value()));
        oModel->CoverChanged(i.key());
    }
    if (oBatches.isEmpty())
        emit CoversLoaded();
}

// --- Selection and play ---

QList<int> TCoverGallery::selectedCards() const {
    QList<int> cards;
    for (const QModelIndex& i : oView->selectionModel()->selectedIndexes())
        cards << i.row();
    return cards;
}

void TCoverGallery::SelectCards(const QList<int>& fCards) {
    QItemSelectionModel* s = oView->selectionModel();
    s->clearSelection();
    for (int c : fCards)
        s->select(oModel->index(c), QItemSelectionModel::Select);
}

void TCoverGallery::clicked(const QModelIndex& fIndex) {
    if (!fIndex.isValid() || fIndex.row() >= CardCount())
        return;
    const TGalleryCard& card = Cards().at(fIndex.row());
    // Album keys and composition keys come from different panels, so the lookup uses the rows of
    // the kind now shown.
    const TResultSnapshot& fixed = oCompositions ? oCompositionsRows : oAlbums;
    qint64 key = -1;
    // The fixed panel's rows: key first, name second.
    if (!fixed.IsNull() && fixed.ColumnCount() >= 2)
        for (int r = 0; r < fixed.RowCount(); ++r)
            if (fixed.Text(r, 1) == card.Caption) {
                // Matched by caption, and the first row with that name wins; with no match the key
                // stays -1.
                key = fixed.Integer(r, 0);
                break;
            }
    emit CardClicked(AlbumOrCompo(), key, card.Caption, card.MD5);
}

void TCoverGallery::Play(TPlay fCommand) {
    const QList<int> chosen = selectedCards();
    if (chosen.isEmpty()) {
        quorvel::ShowError(quorvel::TrText("Please select one or many covers by clicking"));
        return;
    }
    QList<TGalleryCard> cards;
    for (int c : chosen)
        cards << Cards().at(c);
    // PlayRows turns the chosen cards back into rows of oTitles, so the tracks come from the same
    // titles list the rows index.
    const TTrackArray tracks = quorvel::grid::TracksOfRows(oTitles, PlayRows(oTitles, cards));
    using TPlacement = TPlayerController::TPlacement;
    PlaceTracksAndPlay(oContext.Player(), oContext.Settings(), tracks,
                       fCommand == TPlay::Now     ? TPlacement::Now
                       : fCommand == TPlay::First ? TPlacement::First
                                                  : TPlacement::Last);
}

void TCoverGallery::DropToPlay() {
    QList<TGalleryCard> cards;
    for (int c : selectedCards())
        cards << Cards().at(c);
    // An empty selection is passed over silently here, where Play shows a message. Enqueue is
    // called directly, without PlaceTracksAndPlay.
    if (!cards.isEmpty())
        oContext.Player().Enqueue(quorvel::grid::TracksOfRows(oTitles, PlayRows(oTitles, cards)),
                              TPlayerController::TPlacement::Append);
}

} // namespace quorvel::gallery
