#pragma once
// TCoverGallery ("Artwork view"): a wall of album or composition covers for
// the titles listed, in place of the selection browser. It follows the
// worker's newest selection as the titles grid does, draws only the visible
// cards and reads each cover once from the library's cover store on the
// library worker (decoded there, kept in a small cache keyed by digest). A
// click on a card reports its album or composition for the fixed panel;
// play commands send the cards' titles to the queue.
#include "ResultSnapshot.h"
#include "gallery/GalleryCards.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QWidget>

class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QSlider;

namespace quorvel::context {
class TAppContext;
struct TSelectionResult;
} // namespace quorvel::context

namespace quorvel::gallery {

class TGalleryModel;

class TCoverGallery : public QWidget {
    Q_OBJECT
public:
    enum class TPlay { Now, Last, First };
    static constexpr int kMinCoverSize = 25;
    static constexpr int kMaxCoverSize = 250;

    // Card size and sort order from the context's settings.
    TCoverGallery(quorvel::context::TAppContext& fContext, QWidget* fParent = nullptr);
    ~TCoverGallery() override;

    // 'A' albums or 'C' compositions (either case); other letters are ignored.
    void SetAlbumOrCompo(QChar fKind);
    QChar AlbumOrCompo() const { return oCompositions ? QLatin1Char('C') : QLatin1Char('A'); }
    // The titles the cards are made of (the grid's; the gallery takes the
    // worker's newest selection by itself). fFixedRows: the rows of the
    // fixed panel (album or composition keys), when known.
    void SetTitles(const quorvel::db::TResultSnapshot& fTitles);
    void SetFixedPanelRows(const quorvel::db::TResultSnapshot& fAlbums,
                           const quorvel::db::TResultSnapshot& fCompositions);
    // Card width in pixels (25 to 250); kept in the settings' cover size.
    void SetCoverSize(int fPixels);
    int GetCoverSize() const { return oCoverSize; }
    // The sort text (captions joined by "+"); unknown captions are dropped,
    // none known sorts by album or composition. Kept in the settings.
    void SetSortText(const QString& fText);
    QString SortText() const { return oSortText; }
    // The sort dialog ("Change sorting order").
    void ChangeSortingOrder();

    int CardCount() const;
    const QList<TGalleryCard>& Cards() const;
    QListView& View() const { return *oView; }
    // Selects the cards of these indexes (tests, the main window).
    void SelectCards(const QList<int>& fCards);
    void Play(TPlay fCommand);
    // "Play last" of the selected cards, nothing started (dropped on the queue).
    void DropToPlay();
    // The cover of a card as drawn now (a placeholder until read).
    QPixmap CoverOf(int fCard) const;
    bool CoverLoaded(const QString& fMD5) const;

signals:
    // A card was clicked: its album or composition ('A' or 'C'), the key of
    // that entry in the fixed panel (-1 when the panel does not list it),
    // its caption and the card's cover digest.
    void CardClicked(QChar fKind, qint64 fKey, const QString& fCaption, const QString& fMD5);
    // The cards were made again (titles, kind or sort changed).
    void CardsChanged(int fCount);
    void CoversLoaded();

protected:
    void changeEvent(QEvent* fEvent) override;

private:
    void retranslate();
    void showSortText();
    void rebuild();
    void applySize();
    void onSelection(quint64 fId, const quorvel::context::TSelectionResult& fResult);
    void onFinished(quint64 fId, bool fOk);
    void requestCover(const QString& fMD5);
    void loadPending();
    void clicked(const QModelIndex& fIndex);
    QList<int> selectedCards() const;
    friend class TGalleryModel;

    quorvel::context::TAppContext& oContext;
    TGalleryModel* oModel = nullptr;
    QListView* oView = nullptr;
    QLabel* oSortLabel = nullptr;
    QPushButton* oSortButton = nullptr;
    QLabel* oKindLabel = nullptr;
    QSlider* oSlider = nullptr;
    QMenu* oMenu = nullptr;
    QList<QAction*> oActions;

    quorvel::db::TResultSnapshot oTitles;
    quorvel::db::TResultSnapshot oAlbums, oCompositionsRows;
    bool oCompositions = false;
    int oCoverSize = 128;
    QStringList oSortFields; // the sort, as fields
    QString oSortText;       // as captions of the current language
    quint64 oBuild = 0; // cards being made (the newest counts)

    // Covers: decoded pictures by digest, pictures at the card size.
    QCache<QString, QImage> oImages;
    mutable QCache<QString, QPixmap> oScaled;
    QSet<QString> oPending, oLoading;
    QHash<quint64, std::shared_ptr<QHash<QString, QImage>>> oBatches;
    bool oLoadQueued = false;
    QPixmap oPlaceholder;
};

} // namespace quorvel::gallery
