// A rating chosen for the selected queue track is written into the file and
// the library by the library worker; the row shows it once written.
#include "PlayerPanelFixture.h"

#include "LibTestEnv.h"
#include "LibraryWorker.h"
#include "Tagger.h"
#include "player/QueueModel.h"
#include "player/QueueView.h"

#include <QFile>
#include <QSignalSpy>

namespace {

// Follows a rating from the tool bar menu to the tag in the file, the RATING column of the library
// and the row in the queue, reading each one back. The library must be scanned and the worker's
// connection open before the menu is used, and since the writing is asynchronous, RatingWritten
// has to arrive before anything is compared. The second test rates a track whose file does not
// exist and expects a message instead of a write.
TEST_F(PanelTest, ARatingGoesToTheFileAndTheLibrary) {
    libtest::TLibEnv env;
    const QString file = env.Music() + QStringLiteral("/Satie/01.flac");
    libtest::MakeTrack(file, {{etComposer, QStringLiteral("Satie")}, {etTitle, QStringLiteral("Lent")}});
    libtest::WriteSettings({env.Music()});
    ASSERT_TRUE(env.Man->ScanFiles(true, true, false));

    auto& worker = Context->Worker();
    // The spy is made before Open, so the change of connection cannot be missed however soon it
    // comes.
    QSignalSpy connected(&worker, &quorvel::context::TLibraryWorker::ConnectionChanged);
    worker.Open(env.LibFile);
    ASSERT_TRUE(connected.wait(60000));
    ASSERT_TRUE(connected.last().at(1).toBool());

    ASSERT_EQ(Ctl().AddDraggedPaths({file}), 1);
    Panel->View()->setCurrentIndex(Panel->Model()->index(0));
    QSignalSpy written(Panel.get(), &TPlayerPanel::RatingWritten);
    Bar->RatingActions()[2]->trigger(); // "Assign a rating of 4 stars"
    ASSERT_TRUE(written.wait(30000));
    EXPECT_TRUE(written.last().at(2).toBool());
    EXPECT_EQ(written.last().at(1).toString(), QStringLiteral("4"));

    TTagger tagger;
    TAudioDataRead back;
    ASSERT_TRUE(tagger.ReadAFile(file, back, {}));
    EXPECT_EQ(back.Tag(etRating), QStringLiteral("4"));
    EXPECT_EQ(env.Strings(QStringLiteral("SELECT RATING FROM TITLES")), QStringList{"4"});
    EXPECT_EQ(Panel->Model()->index(0).data(TQueueModel::RatingRole).toInt(), 4);

    // "Delete track rating" empties it.
    Bar->RatingActions()[7]->trigger();
    ASSERT_TRUE(written.wait(30000));
    ASSERT_TRUE(tagger.ReadAFile(file, back, {}));
    EXPECT_EQ(back.Tag(etRating), QString());
    // An absent rating has two forms: an empty text in the file's tag and -1 in the row.
    EXPECT_EQ(Panel->Model()->index(0).data(TQueueModel::RatingRole).toInt(), -1);
}

TEST_F(PanelTest, ARatingForAMovedFileSaysNotFoundAndChangesNothing) {
    Add({"gone"});
    Panel->View()->setCurrentIndex(Panel->Model()->index(0));
    QSignalSpy written(Panel.get(), &TPlayerPanel::RatingWritten);
    Bar->RatingActions()[1]->trigger();
    EXPECT_EQ(Messages, QStringList{"/music/gone.flac\rNot found"});
    // Here the wait is meant to run out: 300 ms pass in the event loop without any report of a
    // write.
    EXPECT_FALSE(written.wait(300));
    EXPECT_EQ(Panel->Model()->index(0).data(TQueueModel::RatingRole).toInt(), -1);
    // "No action" does nothing at all.
    Bar->RatingActions()[0]->trigger();
    EXPECT_EQ(Messages.size(), 1);
}

} // namespace
