// The cover gallery over the same library: cards per cover and album or
// composition, sort texts, card size, covers read on the worker, a click
// routed to the fixed panel's entry, play commands; the sort chooser.
#include "GridFixture.h"

#include "LibraryWorker.h"
#include "PlayerController.h"
#include "Settings.h"
#include "gallery/CoverGallery.h"
#include "gallery/GallerySortForm.h"

#include <QFile>
#include <QImage>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel::context;
using quorvel::gallery::TCoverGallery;

namespace gridtest {
namespace {

// Each test gets its own gallery over the library that the base fixture shares. Setting up needs
// the base first, for an open context, then a requery, because the tests read cards straight away
// and card 0 must exist.
class CoverGallery : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        oGallery = std::make_unique<TCoverGallery>(*oContext);
        oGallery->resize(800, 600);
        oGallery->show();
        TSelectionRequest all = TSelectionRequest::ReloadAll();
        all.Panels = {etComposer, etAlbum};
        requery(all);
        // The requery returns once the titles are in, but the gallery may fill its cards later, so
        // the count is polled while events run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return oGallery->CardCount() > 0; }, kTimeout));
    }
    void TearDown() override {
        // The gallery was built on *oContext, so it has to go before the base class destroys the
        // context.
        oGallery.reset();
        GridFixture::TearDown();
    }
    QStringList captions() const {
        QStringList out;
        for (const auto& c : oGallery->Cards())
            out << c.Caption;
        return out;
    }
    // QSignalSpy::wait counts only signals that come after it starts, so fChange must lead to a
    // CardsChanged sent later from the event loop. A change that rebuilds nothing fails here after
    // kTimeout. The assertion leaves only this helper, and the calling test goes on.
    void rebuiltAfter(const std::function<void()>& fChange) {
        QSignalSpy cards(oGallery.get(), &TCoverGallery::CardsChanged);
        fChange();
        ASSERT_TRUE(cards.wait(kTimeout));
    }

    std::unique_ptr<TCoverGallery> oGallery;
};

TEST_F(CoverGallery, OneCardPerCoverAndAlbumOrComposition) {
    // The six titles fall into two cards because each composer's three titles have the same album
    // and the same cover colour.
    EXPECT_EQ(captions(), QStringList({"Bach album", "Ravel album"}));
    rebuiltAfter([&] { oGallery->SetAlbumOrCompo('c'); });
    EXPECT_EQ(oGallery->AlbumOrCompo(), QLatin1Char('C'));
    // Bach's three titles have three different compositions and give three cards, while Ravel's
    // three have one composition and give a single card. The lower-case 'c' passed in is reported
    // as 'C'.
    EXPECT_EQ(captions(), QStringList({"Goldberg Variations;Aria", "Goldberg Variations;Variatio 1",
                                       "Goldberg Variations;Variatio 2", "Le Tombeau de Couperin"}));
    // A letter that is neither changes nothing.
    oGallery->SetAlbumOrCompo('x');
    EXPECT_EQ(oGallery->AlbumOrCompo(), QLatin1Char('C'));
}

TEST_F(CoverGallery, SortTextsKeepKnownCaptionsOnly) {
    // The text is a list of captions joined by '+'. The unknown part is dropped and the known one
    // stays, both in the gallery and in the settings.
    rebuiltAfter([&] { oGallery->SetSortText("Genre+No such caption"); });
    EXPECT_EQ(oGallery->SortText(), "Genre");
    EXPECT_EQ(oContext->Settings().CoverSort, "Genre");
    // Nothing known: the album order, nothing stored.
    rebuiltAfter([&] { oGallery->SetSortText("Nonsense"); });
    // SortText names the album order in use while the stored setting stays empty, so the two
    // differ on purpose in this case.
    EXPECT_EQ(oGallery->SortText(), "Album");
    EXPECT_TRUE(oContext->Settings().CoverSort.isEmpty());
    // By composer, then by the caption.
    rebuiltAfter([&] { oGallery->SetSortText("Composer"); });
    EXPECT_EQ(captions(), QStringList({"Bach album", "Ravel album"}));
}

TEST_F(CoverGallery, PredefinedSortAppliesAtOnce) {
    quorvel::gallery::TGallerySortForm form({"Composer"});
    EXPECT_EQ(form.SortOrder(), QStringList({"Composer"}));
    form.Choose("Genre");
    form.Unchoose("Composer");
    EXPECT_EQ(form.SortOrder(), QStringList({"Genre"}));
    // A predefined order replaces what was chosen before, so Genre ends up third and not first,
    // and the same call accepts the dialog without exec having run.
    form.ChoosePredefined(4);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SortOrder(), QStringList({"Period or style", "Composer", "Genre", "Instruments"}));
}

TEST_F(CoverGallery, CardSizeSquareCoversAndSettings) {
    oGallery->SetCoverSize(200);
    EXPECT_EQ(oGallery->View().iconSize(), QSize(200, 200));
    EXPECT_EQ(oContext->Settings().CoverSize, 200);
    oGallery->SetCoverSize(1000);
    EXPECT_EQ(oGallery->GetCoverSize(), TCoverGallery::kMaxCoverSize);
    // Back to 200, since the checks below expect a 200 by 200 cover with its middle at pixel 100,
    // 100.
    oGallery->SetCoverSize(200);

    // The covers are read on the worker, then drawn at the card size.
    QSignalSpy loaded(oGallery.get(), &TCoverGallery::CoversLoaded);
    (void)oGallery->CoverOf(0);
    (void)oGallery->CoverOf(1);
    // The two CoverOf calls above are made for their effect: they ask for the covers, and their
    // first results are ignored. The pixels are read from a later call, once the worker has
    // reported.
    ASSERT_TRUE(loaded.wait(kTimeout));
    const QString bach = oGallery->Cards().at(0).MD5;
    EXPECT_TRUE(oGallery->CoverLoaded(bach));
    const QImage cover = oGallery->CoverOf(0).toImage();
    EXPECT_EQ(cover.size(), QSize(200, 200));
    // The source is a plain red JPEG of 32 pixels drawn at 200. JPEG does not keep colours
    // exactly, so the test takes the middle and compares with loose limits instead of pure red.
    const QColor middle = cover.pixelColor(100, 100);
    EXPECT_GT(middle.red(), 180) << "the red cover of Bach's titles";
    EXPECT_LT(middle.blue(), 80);
}

TEST_F(CoverGallery, ClickReportsTheFixedPanelEntry) {
    QSignalSpy clicked(oGallery.get(), &TCoverGallery::CardClicked);
    const int ravel = int(captions().indexOf("Ravel album"));
    ASSERT_GE(ravel, 0);
    // visualRect gives viewport coordinates, so the click must be sent to the viewport and not to
    // the view itself.
    const QRect r = oGallery->View().visualRect(oGallery->View().model()->index(ravel, 0));
    QTest::mouseClick(oGallery->View().viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].value<QChar>(), QLatin1Char('A'));
    // The key is read from the database, as the signal must carry the album's own NDX and not the
    // card's row. The arguments are the panel letter, the key, the caption and the cover's MD5, in
    // that order.
    const QList<qint64> keys = gEnv->Ints("SELECT NDX FROM ALBUMS WHERE ALBUM = 'Ravel album'");
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(clicked[0][1].toLongLong(), keys[0]);
    EXPECT_EQ(clicked[0][2].toString(), "Ravel album");
    EXPECT_EQ(clicked[0][3].toString(), oGallery->Cards().at(ravel).MD5);
}

TEST_F(CoverGallery, PlayCommandsSendTheCardsTitlesInTrackOrder) {
    // Messages from the set-up are dropped so that the list compared below holds only what Play
    // reports for an empty selection.
    oMessages.clear();
    oGallery->Play(TCoverGallery::TPlay::Now);
    EXPECT_EQ(oMessages, QStringList({"Please select one or many covers by clicking"}));
    EXPECT_TRUE(queueTitles().isEmpty());

    oGallery->SelectCards({int(captions().indexOf("Ravel album"))});
    oGallery->Play(TCoverGallery::TPlay::Now);
    // The files were made in the order Forlane, Prélude, Menuet with track numbers 3, 1 and 5, so
    // this order can only come from sorting by track.
    EXPECT_EQ(queueTitles(), QStringList({QString::fromUtf8("Prélude"), "Forlane", "Menuet"}));
    EXPECT_EQ(oEngine->Played.size(), 1);
    oGallery->SelectCards({0, 1});
    oGallery->DropToPlay();
    // The drop adds to the queue and does not replace it: 3 titles from Play, then 3 from each of
    // the two cards, make 9. Index 3 is the first added title, Aria, because card 0 is the Bach
    // album.
    EXPECT_EQ(queueTitles().size(), 9);
    EXPECT_EQ(queueTitles().at(3), "Aria");
    EXPECT_EQ(oEngine->Played.size(), 1) << "dropped cards start nothing";
}

TEST_F(CoverGallery, CardsDraggedOntoTheQueueArePlayedLast) {
    EXPECT_TRUE(oGallery->View().dragEnabled());
    const int ravel = int(captions().indexOf("Ravel album"));
    oGallery->SelectCards({ravel});
    const QModelIndexList chosen = oGallery->View().selectionModel()->selectedIndexes();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_TRUE(oGallery->View().model()->flags(chosen.first()) & Qt::ItemIsDragEnabled);
    // mimeData hands over a new object that the caller must delete.
    std::unique_ptr<QMimeData> mime(oGallery->View().model()->mimeData(chosen));
    ASSERT_TRUE(mime);
    // The queue knows the gallery's drag, and (as the main window wires it)
    // the selected cards' titles go to its end without playing.
    ASSERT_EQ(dropOnQueue(*mime), TQueueView::esrcCoverView);
    // dropOnQueue works on a queue list of its own that only reports the source, so the test
    // itself makes the call that fills the player's queue.
    oGallery->DropToPlay();
    EXPECT_EQ(queueTitles(), QStringList({QString::fromUtf8("Prélude"), "Forlane", "Menuet"}));
    EXPECT_TRUE(oEngine->Played.isEmpty());
}

TEST_F(CoverGallery, PlayCommandsGoToTheExternalPlayerWhenSet) {
    // A stand-in player program records its arguments beside itself.
    QTemporaryDir dir;
    const QString program = dir.filePath("player");
    const QString record = dir.filePath("args.txt");
    {
        // The inner block closes the file, which writes it out in full before the program is
        // started.
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The arguments go to args.tmp, which is then renamed to args.txt. The test waits for
        // args.txt to exist, so it never sees a record that is still being written.
        f.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    oContext->Settings().UseExternalPlayer = true;
    oContext->Settings().ExternalPlayer = program;
    oGallery->SelectCards({int(captions().indexOf("Bach album"))});
    oGallery->Play(TCoverGallery::TPlay::First);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, kTimeout));
    // The titles still enter the queue in track order, but the context's own engine plays none of
    // them.
    EXPECT_EQ(queueTitles(), QStringList({"Aria", "Variatio 1", "Variatio 2"}));
    EXPECT_TRUE(oEngine->Played.isEmpty());
}

} // namespace
} // namespace gridtest
