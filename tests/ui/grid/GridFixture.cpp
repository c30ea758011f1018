/*
 * Builds one scanned library for a whole test suite and opens it afresh for each test in a new
 * application context. The library in gEnv outlives the single tests, so what a test changes in it
 * is seen by those after it, while the context, the engine and the collected messages belong to
 * one test. Requests go to the context's worker, and the helpers run the event loop until the
 * answer with the matching id arrives. SetUp must have opened the library before requery or drain
 * is called.
 */
#include "GridFixture.h"

#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "PlayerController.h"
#include "UserMessages.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace gridtest {

using namespace quorvel::context;

libtest::TLibEnv* GridFixture::gEnv = nullptr;

void GridFixture::SetUpTestSuite() {
    gEnv = new libtest::TLibEnv();
    struct TTitle {
        const char* Folder;
        const char* Title;
        const char* Composer;
        const char* Composition;
        int Track;
    };
    // Ravel's tracks are listed out of track order, and one of them lies in a folder that differs
    // only in case, so that sorting and folder handling have something to show.
    const TTitle titles[] = {{"Bach", "Aria", "Bach", "Goldberg Variations;Aria", 1},
                             {"Bach", "Variatio 1", "Bach", "Goldberg Variations;Variatio 1", 2},
                             {"Bach", "Variatio 2", "Bach", "Goldberg Variations;Variatio 2", 3},
                             {"ravel", "Forlane", "Ravel", "Le Tombeau de Couperin", 3},
                             {"ravel", "Prélude", "Ravel", "Le Tombeau de Couperin", 1},
                             {"Ravel", "Menuet", "Ravel", "Le Tombeau de Couperin", 5}};
    int i = 0;
    for (const TTitle& t : titles) {
        // The counter runs across all folders, giving Bach/t0.flac up to Ravel/t5.flac. No two
        // files clash even where the file system treats ravel and Ravel as one folder.
        const QString path = gEnv->Music() + QStringLiteral("/%1/t%2.flac").arg(t.Folder).arg(i++);
        libtest::MakeTrack(path,
                           {{etTitle, QString::fromUtf8(t.Title)},
                            {etComposer, t.Composer},
                            {etComposition, t.Composition},
                            {etAlbum, QStringLiteral("%1 album").arg(t.Composer)},
                            {etTrackNumber, QString::number(t.Track)},
                            {etAlbumArtists, QStringLiteral("Glenn Gould (2)\nSomeone Else")},
                            {etGenre, QStringLiteral("Baroque (3.1)")}},
                           libtest::Jpeg(32, QString(t.Composer) == "Bach" ? Qt::red : Qt::blue));
    }
    libtest::WriteSettings({gEnv->Music()});
    ASSERT_TRUE(gEnv->Man->ScanFiles(true, true, false));
    // The generated files last under a second: lengths of real tracks.
    gEnv->Exec(QStringLiteral("UPDATE TITLES SET DURATION = '4:05'"));
    // This must follow the general update, which would otherwise overwrite it. It leaves one title
    // longer than an hour.
    gEnv->Exec(QStringLiteral("UPDATE TITLES SET DURATION = '61:30' WHERE TITLE = 'Aria'"));
}

void GridFixture::TearDownTestSuite() {
    delete gEnv;
    gEnv = nullptr;
}

void GridFixture::SetUp() {
    // The handler is global and captures this fixture, so TearDown has to remove it before the
    // object goes away.
    quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
        oMessages << fText;
        return false;
    });
    oContext = std::make_unique<TAppContext>(TAppContext::TKind::Player, [this](quorvel::TMessageKind, const QString& fText) {
        oMessages << fText;
        return false;
    });
    auto engine = std::make_unique<TFakeEngine>();
    // The player takes ownership of the engine. oEngine only looks at it and must not be used
    // after the context is reset.
    oEngine = engine.get();
    oContext->Player().SetEngine(std::move(engine));
    QSignalSpy reported(&oContext->Worker(), &TLibraryWorker::ConnectionChanged);
    oContext->Worker().Open(gEnv->LibFile);
    ASSERT_TRUE(reported.wait(kTimeout));
    // The second argument tells whether the library was opened; a report alone is not enough.
    ASSERT_TRUE(reported.last().at(1).toBool());
}

void GridFixture::TearDown() {
    // The context goes first, so a message sent while it closes still finds the handler in place.
    oContext.reset();
    quorvel::SetMessageHandler({});
}

quint64 GridFixture::requery(const TSelectionRequest& fRequest) {
    QSignalSpy ready(&oContext->Worker(), &TLibraryWorker::SelectionReady);
    const quint64 id = oContext->Worker().Requery(fRequest);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !ready.isEmpty() && ready.last().at(0).toULongLong() == id; }, kTimeout));
    // Handles events still queued when the answer came, before the caller looks at the results.
    QCoreApplication::processEvents();
    return id;
}

void GridFixture::drain() {
    QSignalSpy finished(&oContext->Worker(), &TLibraryWorker::CommandFinished);
    // An empty command serves as a marker: when its own id is reported finished, the requests
    // queued ahead of it have been run, provided the worker takes them in order.
    const quint64 id = oContext->Worker().Run([](TLibrarySession&) { return true; });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !finished.isEmpty() && finished.last().at(0).toULongLong() == id; }, kTimeout));
    QCoreApplication::processEvents();
}

QStringList GridFixture::queueTitles() const {
    std::vector<TPlayerRow> rows = oContext->Player().Player().Table().Rows();
    // Play order is given by IPosition and not by the row order of the table. Rows with equal
    // positions keep their table order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TPlayerRow& a, const TPlayerRow& b) { return a.IPosition < b.IPosition; });
    QStringList out;
    for (const TPlayerRow& r : rows)
        out << r.Title;
    return out;
}

TQueueView::TSource GridFixture::dropOnQueue(const QMimeData& fMime) {
    TQueueView queue;
    queue.resize(300, 200);
    queue.show();
    TQueueView::TSource dropped = TQueueView::esrcNone;
    QObject::connect(&queue, &TQueueView::RegionDropped,
                     [&](TQueueView::TSource fSource) { dropped = fSource; });
    // As a drag does it: the drop reaches the list only when it took the entering drag.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &fMime, Qt::LeftButton, Qt::NoModifier);
    // Item views take drag events through their viewport. sendEvent returns only after the event
    // is handled, so dropped is already set when this function returns.
    QCoreApplication::sendEvent(queue.viewport(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &fMime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(queue.viewport(), &drop);
    return dropped;
}

} // namespace gridtest
