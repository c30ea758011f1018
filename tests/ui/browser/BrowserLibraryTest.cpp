// The whole browser over a small real library, through the application
// context and its library worker: choices routed through a chain of panels,
// the panel layout changed with choices restored, saved views round-tripped
// through the library, the play commands filling the queue, and the booklet
// and link commands of the fixed panel.
#include "browser/PanelKinds.h"
#include "browser/SelectionBrowser.h"
#include "browser/SelectionPanel.h"
#include "browser/ViewDialogs.h"

#include "AppContext.h"
#include "AudioSink.h"
#include "IOKeeper.h"
#include "LibTestEnv.h"
#include "LibraryWorker.h"
#include "PlayerController.h"
#include "Settings.h"
#include "UserMessages.h"
#include "player/ExternalPlayer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel::browser;
using quorvel::context::TAppContext;
using quorvel::context::TLibraryWorker;

namespace {

constexpr int kTimeout = 60000;

struct TTrackDef {
    const char* Folder;
    const char* Composer;
    const char* Composition;
    const char* Album;
    const char* Performer;
    int Cd;
    int Track;
};

// Ten titles: two Bach albums share a folder with two booklets.
const TTrackDef kTracks[] = {
    {"shared", "Bach", "Goldberg Variations", "Goldberg A", "Gould [piano]", 1, 1},
    {"shared", "Bach", "Goldberg Variations", "Goldberg A", "Gould [piano]", 1, 2},
    {"shared", "Bach", "Goldberg Variations", "Goldberg A", "Gould [piano]", 1, 3},
    {"shared", "Bach", "Mass in B minor", "Mass B", "Herreweghe & \"Collegium\"", 2, 1},
    {"shared", "Bach", "Mass in B minor", "Mass B", "Herreweghe & \"Collegium\"", 1, 2},
    {"shared", "Bach", "Mass in B minor", "Mass B", "Herreweghe & \"Collegium\"", 1, 1},
    {"mozart", "Mozart", "Requiem", "Requiem K", "Karajan", 1, 1},
    {"mozart", "Mozart", "Requiem", "Requiem K", "Karajan", 1, 2},
    {"ravel", "Ravel", "Bolero", "Bolero R", "Boulez", 1, 1},
    {"ravel", "Ravel", "Daphnis", "Bolero R", "Boulez", 1, 2},
};

class BrowserLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gEnv = new libtest::TLibEnv();
        int n = 0;
        for (const TTrackDef& t : kTracks) {
            libtest::TTags tags{{etComposer, t.Composer},
                                {etComposition, t.Composition},
                                {etAlbum, t.Album},
                                {etAlbumArtists, t.Performer},
                                {etArtist, t.Performer},
                                {etCDNumber, QString::number(t.Cd)},
                                {etTrackNumber, QString::number(t.Track)},
                                {etTitle, QStringLiteral("%1 %2.%3").arg(t.Album).arg(t.Cd).arg(t.Track)}};
            if (QString(t.Album) == "Requiem K")
                tags.insert(etComments, "Notes at http://example.org/requiem");
            libtest::MakeTrack(gEnv->Music() + QStringLiteral("/%1/t%2.flac").arg(t.Folder).arg(n++), tags);
        }
        for (const char* pdf : {"/shared/Booklet.pdf", "/shared/Texts.pdf"}) {
            QFile f(gEnv->Music() + pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        libtest::WriteSettings({gEnv->Music()});
        ASSERT_TRUE(gEnv->Man->ScanFiles(true, true, false));
    }
    static void TearDownTestSuite() {
        delete gEnv;
        gEnv = nullptr;
    }

    void SetUp() override {
        quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
            oMessages << fText;
            return true;
        });
        oContext = std::make_unique<TAppContext>(TAppContext::TKind::Player,
                                                 [this](quorvel::TMessageKind, const QString& fText) {
                                                     oMessages << fText;
                                                     return true;
                                                 });
        TAudioOutputOptions silent;
        silent.ForceNull = true;
        oContext->Player().SetOutputOptions(silent);
        oBrowser = std::make_unique<TSelectionBrowser>(*oContext);
        oBrowser->resize(1400, 400);
        oBrowser->show();
        oBrowser->SetOpener([this](const QUrl& fUrl) {
            oOpened << fUrl.toString();
            return true;
        });
        QSignalSpy connected(&oContext->Worker(), &TLibraryWorker::ConnectionChanged);
        oContext->Worker().Open(gEnv->LibFile);
        ASSERT_TRUE(connected.wait(kTimeout));
        ASSERT_TRUE(connected.last().at(1).toBool());
        settle();
    }
    void TearDown() override {
        oBrowser.reset();
        oContext.reset();
        quorvel::SetMessageHandler({});
    }

    // Until every requery and library call is answered and every choice
    // to restore was made.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !oBrowser->Busy() && !oBrowser->Restoring(); }, kTimeout));
    }
    TSelectionPanel* panel(TEnumTags fTag) { return oBrowser->Panel(fTag); }
    void choose(TEnumTags fTag, const QString& fValue) {
        ASSERT_TRUE(panel(fTag)->SelectValue(DisplayField(fTag), fValue)) << fValue.toStdString();
        settle();
    }
    QStringList listed(TEnumTags fTag) {
        QStringList out;
        QAbstractItemModel* m = panel(fTag)->View()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    QStringList queueTitles() {
        QStringList out;
        for (const TPlayerRow& r : oContext->Player().Player().Table().Rows())
            out << r.Title;
        return out;
    }
    // Runs fAct on the first modal window of type T to open, from inside its loop.
    template <typename T>
    void whenModal(std::function<void(T*)> fAct) {
        auto* poll = new QTimer(oBrowser.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, fAct] {
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                fAct(w);
            }
        });
        poll->start();
    }
    void selectFixedRows(const QStringList& fCaptions) {
        QAbstractItemView* v = oBrowser->FixedPanel()->View();
        v->selectionModel()->clearSelection();
        for (int r = 0; r < v->model()->rowCount(); ++r)
            if (fCaptions.contains(v->model()->index(r, 0).data().toString()))
                v->selectionModel()->select(v->model()->index(r, 0), QItemSelectionModel::Select);
    }

    static libtest::TLibEnv* gEnv;
    std::unique_ptr<TAppContext> oContext;
    std::unique_ptr<TSelectionBrowser> oBrowser;
    QStringList oMessages, oOpened;
};
libtest::TLibEnv* BrowserLibrary::gEnv = nullptr;

const QString kMass = QStringLiteral("Mass in B minor");
const QString kMassPerformers = QStringLiteral("Herreweghe & \"Collegium\"");

} // namespace

TEST_F(BrowserLibrary, ChoicesNarrowThePanelsToTheirRightAndClearAgain) {
    oBrowser->SetPanels({etComposer, etAlbumArtists, etGenre}, etComposition);
    settle();
    EXPECT_EQ(panel(etComposer)->CountText(), "All (3 composers)");
    EXPECT_EQ(panel(etComposition)->RowCount(), 5);
    EXPECT_EQ(oBrowser->Titles().RowCount(), 10);

    choose(etComposer, "Bach");
    EXPECT_EQ(listed(etComposition), (QStringList{"Goldberg Variations", kMass}));
    EXPECT_EQ(listed(etAlbumArtists), (QStringList{"Gould [piano]", kMassPerformers}));
    EXPECT_EQ(oBrowser->Titles().RowCount(), 6);

    choose(etAlbumArtists, kMassPerformers);
    EXPECT_EQ(listed(etComposition), QStringList{kMass});
    EXPECT_EQ(oBrowser->Titles().RowCount(), 3);
    EXPECT_EQ(panel(etComposer)->RowCount(), 3); // the panel chosen from keeps its list
    EXPECT_EQ(panel(etComposer)->CountText(), "Bach");
    ASSERT_EQ(oBrowser->LastRequest().Choices.size(), 2);
    EXPECT_EQ(oBrowser->LastRequest().Choices.last().Tag, etAlbumArtists);

    // A choice in the fixed panel keeps the floating ones.
    choose(etComposition, kMass);
    EXPECT_EQ(oBrowser->LastRequest().Choices.size(), 3);
    EXPECT_EQ(panel(etAlbumArtists)->Caption(), kMassPerformers);
    EXPECT_EQ(oBrowser->Titles().RowCount(), 3);

    // Another composer: the choices to its right and the fixed panel's are dropped.
    choose(etComposer, "Mozart");
    EXPECT_FALSE(panel(etAlbumArtists)->HasSelection());
    EXPECT_FALSE(panel(etComposition)->HasSelection());
    EXPECT_EQ(listed(etComposition), QStringList{"Requiem"});

    // A click on the count line clears the choice: everything again.
    QTest::mouseClick(panel(etComposer)->findChild<QLabel*>("LbTotal"), Qt::LeftButton);
    settle();
    EXPECT_EQ(panel(etComposition)->RowCount(), 5);
    EXPECT_EQ(oBrowser->Titles().RowCount(), 10);
    EXPECT_EQ(panel(etComposer)->CountText(), "All (3 composers)");

    // The album-artists filter by instrument.
    panel(etAlbumArtists)->SetNameFilter({"piano"});
    EXPECT_EQ(listed(etAlbumArtists), QStringList{"Gould [piano]"});

    // A requery sent by someone else after the browser's: its answer is shown.
    choose(etComposer, "Ravel");
    quorvel::context::TSelectionRequest other;
    other.Panels = {etComposer, etComposition};
    other.Choices = {{etComposer, panel(etComposer)->Key(), "Ravel"}};
    oBrowser->SetRecentCount(0); // the browser's own request, made stale at once
    oContext->Worker().Requery(other);
    settle();
    EXPECT_EQ(oBrowser->Titles().RowCount(), 2);
    EXPECT_EQ(listed(etComposition), (QStringList{"Bolero", "Daphnis"}));
}

namespace {
// Counts the paint events a widget gets.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* fWidget) { fWidget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* fEvent) override {
        if (fEvent->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};
} // namespace

// An answer repaints the panels whose rows it changed, not the whole browser
// (with seven panels over a large library, repainting them all on every
// choice held the window up).
TEST_F(BrowserLibrary, AnAnswerRepaintsOnlyThePanelsItChanged) {
    oBrowser->SetPanels({etComposer, etAlbumArtists, etGenre}, etComposition);
    settle();
    choose(etComposer, "Bach");
    QTest::qWait(100); // the choice's own paints are done
    TPaintCounter left(panel(etComposer)->View()->viewport());
    TPaintCounter fixed(panel(etComposition)->View()->viewport());
    choose(etAlbumArtists, kMassPerformers);
    QTest::qWait(100);
    EXPECT_EQ(listed(etComposition), QStringList{kMass});
    EXPECT_GE(fixed.Count, 1);
    EXPECT_EQ(left.Count, 0) << "the composers, left of the choice, were repainted";
}

TEST_F(BrowserLibrary, RearrangingKeepsTheChoicesTheColumnMenuAllows) {
    oBrowser->SetPanels({etComposer, etGenre}, etComposition);
    settle();
    choose(etComposer, "Ravel");
    EXPECT_EQ(listed(etComposition), (QStringList{"Bolero", "Daphnis"}));

    // A panel added by the column menu goes right; the choice comes back.
    oBrowser->ToggleFloatingPanel(etAlbumArtists);
    settle();
    EXPECT_EQ(oBrowser->Layout().Order, (QList<TEnumTags>{etComposer, etGenre, etAlbumArtists}));
    EXPECT_EQ(panel(etComposer)->Caption(), "Ravel");
    EXPECT_EQ(listed(etAlbumArtists), QStringList{"Boulez"});

    // Dragging the composer panel onto the album artists keeps it too.
    oBrowser->MovePanel(etComposer, etAlbumArtists);
    settle();
    EXPECT_EQ(oBrowser->Layout().Order, (QList<TEnumTags>{etGenre, etAlbumArtists, etComposer}));
    EXPECT_EQ(panel(etComposer)->Caption(), "Ravel");
    EXPECT_EQ(oBrowser->Titles().RowCount(), 2);

    // The last panel cannot go, an eighth cannot come.
    oBrowser->SetPanels({etComposer}, etComposition);
    settle();
    oMessages.clear();
    oBrowser->ToggleFloatingPanel(etComposer);
    EXPECT_EQ(oMessages, QStringList{"You must choose at least one column"});
    EXPECT_EQ(oBrowser->Layout().Order, QList<TEnumTags>{etComposer});
    oBrowser->SetPanels({etArtist, etAlbumArtists, etGenre, etComposer, etInstruments, etEpoque, etGrouping},
                        etComposition);
    settle();
    oBrowser->ToggleFloatingPanel(ettech);
    EXPECT_EQ(oBrowser->Layout().Order.size(), 7);

    // The fixed panel switched lists what the floating choices leave.
    choose(etComposer, "Mozart");
    oBrowser->SetFixedPanel(etAlbum);
    settle();
    EXPECT_EQ(oBrowser->FixedPanelChar(), QLatin1Char('A'));
    EXPECT_EQ(listed(etAlbum), QStringList{"Requiem K"});
    EXPECT_TRUE(oBrowser->Panel(etAlbum)->isVisible());
    EXPECT_FALSE(oBrowser->Panel(etComposition)->isVisible());
}

TEST_F(BrowserLibrary, LayoutTextsAndSavedViewsRoundTrip) {
    oBrowser->RestoreLayout("etComposition", "etComposer;etAlbum;etAlbumArtists;bogus", "180;90");
    settle();
    TColumnsSettingRec rec;
    oBrowser->WriteLayout(rec);
    EXPECT_EQ(rec.panelorder, "etComposer;etAlbumArtists");
    EXPECT_EQ(rec.panelfixed, "etComposition");
    EXPECT_EQ(rec.panelwidth, "180;90");

    choose(etComposer, "Bach");
    choose(etAlbumArtists, kMassPerformers); // a value with "&" and quotes
    whenModal<TSaveViewDialog>([](TSaveViewDialog* fDialog) {
        fDialog->NameBox()->setEditText("Bach mass");
        fDialog->accept();
    });
    oBrowser->SaveCurrentView(QRect(40, 30, 1200, 700));
    settle();

    oBrowser->SetPanels({etArtist, etGenre}, etAlbum);
    settle();
    QSignalSpy geometry(oBrowser.get(), &TSelectionBrowser::ViewRecovered);
    whenModal<TViewListDialog>([](TViewListDialog* fDialog) {
        EXPECT_EQ(fDialog->List()->count(), 1);
        EXPECT_TRUE(fDialog->SummaryText().contains("Composer = Bach"));
        fDialog->accept();
    });
    oBrowser->RecoverView();
    settle();
    ASSERT_EQ(geometry.count(), 1);
    EXPECT_EQ(geometry.first().at(0).toRect(), QRect(40, 30, 1200, 700));
    EXPECT_EQ(oBrowser->Layout().Order, (QList<TEnumTags>{etComposer, etAlbumArtists}));
    EXPECT_EQ(oBrowser->Layout().Fixed, etComposition);
    EXPECT_EQ(panel(etComposer)->Caption(), "Bach");
    EXPECT_EQ(panel(etAlbumArtists)->Caption(), kMassPerformers);
    EXPECT_EQ(listed(etComposition), QStringList{kMass});

    // Saving again under the same name replaces the view.
    whenModal<TSaveViewDialog>([](TSaveViewDialog* fDialog) {
        fDialog->NameBox()->setEditText("Bach mass");
        fDialog->accept();
    });
    oBrowser->SaveCurrentView(QRect());
    settle();
    whenModal<TViewListDialog>([](TViewListDialog* fDialog) {
        EXPECT_EQ(fDialog->List()->count(), 1);
        fDialog->accept();
    });
    geometry.clear();
    oBrowser->RecoverView();
    settle();
    ASSERT_EQ(geometry.count(), 1);
    EXPECT_TRUE(geometry.first().at(0).toRect().isNull()); // maximised
}

TEST_F(BrowserLibrary, PlayCommandsFillTheQueue) {
    oBrowser->SetPanels({etComposer, etAlbumArtists}, etAlbum);
    settle();
    choose(etComposer, "Bach");
    choose(etAlbumArtists, kMassPerformers);
    // One entry or none selected in the fixed panel: the titles listed, by CD and track.
    oBrowser->PlayNow();
    EXPECT_EQ(queueTitles(), (QStringList{"Mass B 1.1", "Mass B 1.2", "Mass B 2.1"}));

    // Two albums selected: their titles, dropped at the end without playing.
    QTest::mouseClick(panel(etComposer)->findChild<QLabel*>("LbTotal"), Qt::LeftButton);
    settle();
    selectFixedRows({"Goldberg A", "Requiem K"});
    oBrowser->DragPlay();
    settle();
    EXPECT_EQ(queueTitles().size(), 3 + 5);
    EXPECT_EQ(queueTitles().mid(3).first(), "Goldberg A 1.1");

    // A random program of compositions: twenty picks.
    oBrowser->SetFixedPanel(etComposition);
    settle();
    QSignalSpy queued(oBrowser.get(), &TSelectionBrowser::TracksQueued);
    oBrowser->RandomProgram(true);
    settle();
    EXPECT_EQ(queued.count(), 20);
    int total = 0;
    for (const auto& q : queued)
        total += q.at(0).toInt();
    EXPECT_EQ(oContext->Player().Player().Table().Count(), total);
}

TEST_F(BrowserLibrary, PlayCommandsGoToTheExternalPlayerWhenSet) {
    // A stand-in player program (started directly, no shell between): each
    // start appends its arguments to a file beside it.
    QTemporaryDir dir;
    const QString program = dir.filePath("player");
    const QString calls = dir.filePath("calls.txt");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "printf '%s|' \"$@\" >> \"$(dirname \"$0\")/calls.txt\"\n"
                "echo >> \"$(dirname \"$0\")/calls.txt\"\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto started = [&] {
        QFile f(calls);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    const QString playlist = ExternalPlaylistFile();
    oContext->Settings().UseExternalPlayer = true;
    oContext->Settings().ExternalPlayer = program + " --enqueue";

    oBrowser->SetPanels({etComposer, etAlbumArtists}, etAlbum);
    settle();
    choose(etComposer, "Bach");
    choose(etAlbumArtists, kMassPerformers);
    oBrowser->PlayNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started().size() == 1; }, kTimeout));
    EXPECT_EQ(started().first(), "--enqueue|" + playlist + "|");
    // The queue got the tracks in play order and went to the program; the
    // own engine plays nothing.
    EXPECT_EQ(queueTitles(), (QStringList{"Mass B 1.1", "Mass B 1.2", "Mass B 2.1"}));
    EXPECT_EQ(oContext->Player().State(), bspStopped);
    QFile m3u(playlist);
    ASSERT_TRUE(m3u.open(QIODevice::ReadOnly));
    const QString list = QString::fromUtf8(m3u.readAll());
    EXPECT_TRUE(list.indexOf("/shared/t5.flac") >= 0 &&
                list.indexOf("/shared/t5.flac") < list.indexOf("/shared/t4.flac") &&
                list.indexOf("/shared/t4.flac") < list.indexOf("/shared/t3.flac"))
        << list.toStdString();

    // Rows dropped on the queue start nothing; "Play last" sends the queue again.
    QTest::mouseClick(panel(etComposer)->findChild<QLabel*>("LbTotal"), Qt::LeftButton);
    settle();
    selectFixedRows({"Requiem K"});
    oBrowser->DragPlay();
    settle();
    EXPECT_EQ(queueTitles().size(), 5);
    oBrowser->PlayLast(); // one entry selected: the ten titles listed
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started().size() == 2; }, kTimeout));
    EXPECT_EQ(queueTitles().size(), 15);
    EXPECT_EQ(oContext->Player().State(), bspStopped);

    // A random program: twenty picks, the program started once after the last.
    oBrowser->SetFixedPanel(etComposition);
    settle();
    oBrowser->RandomProgram(true);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started().size() == 3; }, kTimeout));
    EXPECT_GE(queueTitles().size(), 20);
    EXPECT_EQ(oContext->Player().State(), bspStopped);

    // Setting off: the own engine plays, the program is not started.
    oContext->Settings().UseExternalPlayer = false;
    oBrowser->PlayNow();
    settle();
    EXPECT_NE(oContext->Player().State(), bspStopped);
    QTest::qWait(300);
    EXPECT_EQ(started().size(), 3);
}

TEST_F(BrowserLibrary, BookletsAndLinksOfTheSelectedEntries) {
    oBrowser->SetPanels({etComposer}, etAlbum);
    settle();
    oMessages.clear();
    oBrowser->OpenBooklets();
    EXPECT_EQ(oMessages, QStringList{"Please select at least one album"});

    // Two albums whose titles share a folder: each booklet opens once.
    selectFixedRows({"Goldberg A", "Mass B"});
    oBrowser->OpenBooklets();
    settle();
    ASSERT_EQ(oOpened.size(), 2);
    EXPECT_TRUE(oOpened.at(0).endsWith("/shared/Booklet.pdf"));
    EXPECT_TRUE(oOpened.at(1).endsWith("/shared/Texts.pdf"));

    oOpened.clear();
    oMessages.clear();
    oBrowser->OpenLinks();
    settle();
    EXPECT_EQ(oMessages, QStringList{"No URL present"});
    selectFixedRows({"Requiem K", "Bolero R"});
    oBrowser->OpenLinks();
    settle();
    EXPECT_EQ(oOpened, QStringList{"http://example.org/requiem"});
    oMessages.clear();
    oBrowser->OpenBooklets();
    settle();
    EXPECT_EQ(oMessages, QStringList{"No Pdf file found"});
}
