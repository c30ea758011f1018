// Drops on the queue: its own rows moved, files and folders from a file
// manager, and drags of the other regions handed to their play commands.
#include "PlayerPanelFixture.h"

#include "player/DragSources.h"
#include "player/QueueModel.h"
#include "player/QueueView.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Sends made-up drag events to the queue's list and checks what comes of each kind of data: own
// rows are reordered, file addresses are added as tracks, and drags from other regions end in a
// signal of the panel. Drop sizes and shows the list before asking for a row's place, then sends
// enter, move and drop at one point, as a real drag would. QueueRows builds the data of a drag
// that starts in the queue itself.
class QueueDropTest : public PanelTest {
protected:
    // Sends a drop of fMime onto the row fRow of the list; true when accepted.
    bool Drop(QMimeData& fMime, int fRow) {
        TQueueView* v = Panel->View();
        v->resize(300, 600);
        v->show();
        // A negative row means the empty space below the tracks: at a height of 600, y = 590 lies
        // under the few rows these tests add.
        const QPoint at = fRow >= 0 ? v->visualRect(Panel->Model()->index(fRow)).center() : QPoint(5, 590);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &fMime, Qt::LeftButton, Qt::NoModifier);
        // The events go to the viewport and not to the view, since that is where an item view
        // receives its drags.
        QCoreApplication::sendEvent(v->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &fMime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &fMime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v->viewport(), &drop);
        return drop.isAccepted();
    }
    // The dragged data of the queue's selected rows.
    void QueueRows(QMimeData& fMime, const QList<int>& fRecNos) {
        QStringList keys;
        for (int k : fRecNos)
            keys << QString::number(k);
        // The rows travel as record numbers joined by commas, such as "5,6,7"; the source name set
        // next marks them as the queue's own.
        fMime.setData(QString::fromLatin1(TQueueModel::kMimeRows), keys.join(',').toLatin1());
        fMime.setData(QString::fromLatin1(quorvel::ui::kMimeDragSource), "PlayerFrame1");
    }
};

TEST_F(QueueDropTest, DraggedRowsMoveAndTheFocusedRowRefusesThem) {
    Add({"1", "2", "3", "4", "5", "6", "7"});
    // The focus is put on row 5, away from the target row 1, because a drop onto the focused row
    // is refused.
    Panel->View()->setCurrentIndex(Panel->Model()->index(5));
    QMimeData up;
    QueueRows(up, {5, 6, 7});
    // Row 1 holds "2" and the dragged rows come from below it, so they land before it.
    EXPECT_TRUE(Drop(up, 1));
    EXPECT_EQ(Shown(), (QStringList{"1", "5", "6", "7", "2", "3", "4"}));
    EXPECT_EQ(Panel->View()->SelectedRecNos(), (QList<int>{5, 6, 7}));

    // Onto the focused row: nothing moves.
    Panel->View()->setCurrentIndex(Panel->Model()->index(0));
    QMimeData onFocus;
    QueueRows(onFocus, {2});
    EXPECT_FALSE(Drop(onFocus, 0));
    EXPECT_EQ(Shown(), (QStringList{"1", "5", "6", "7", "2", "3", "4"}));
}

TEST_F(QueueDropTest, FilesAndFoldersFromAFileManagerAreAdded) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("album")));
    for (const char* n : {"album/x.wav", "album/y.wav", "single.wav"})
        ASSERT_TRUE(MakeSilentWav(dir.filePath(QString::fromLatin1(n)), 0.2));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("single.wav"))),
                   QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.wav"))),
                   QUrl::fromLocalFile(dir.filePath(QStringLiteral("album")))});
    EXPECT_TRUE(Drop(files, -1));
    // The missing file is skipped without a message because others could be added: single.wav and
    // the two files in the folder make three.
    ASSERT_EQ(Panel->Model()->rowCount(), 3);
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << QFileInfo(Panel->Model()->QueueRow(row)->FilePath).fileName();
    // Sorted first, so the test does not depend on the order in which the paths are added.
    names.sort();
    EXPECT_EQ(names, (QStringList{"single.wav", "x.wav", "y.wav"}));
    EXPECT_TRUE(Messages.isEmpty());

    QMimeData nothing;
    nothing.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.wav")))});
    Drop(nothing, -1);
    // Only when a drop yields no track at all does the user get a message, and the queue keeps its
    // three rows.
    EXPECT_EQ(Messages, QStringList{"Audio files format not supported"});
    EXPECT_EQ(Panel->Model()->rowCount(), 3);
}

TEST_F(QueueDropTest, DragsOfOtherRegionsGoToTheirPlayCommands) {
    QSignalSpy fixed(Panel.get(), &TPlayerPanel::PlayFromFixedPanelRequested);
    QSignalSpy gallery(Panel.get(), &TPlayerPanel::PlayFromCoverViewRequested);
    QSignalSpy grid(Panel.get(), &TPlayerPanel::PlayFromTitlePanelRequested);
    // The first two names lead to the fixed panel's signal, the next two to the gallery's and the
    // grid's, and "other" is refused. This gives the counts 2, 1 and 1 below.
    for (const char* source :
         {"etComposition", "etalbum", "GalleryCardFrame", "titlesgridpanelplayerframe1", "other"}) {
        QMimeData m;
        m.setData(QString::fromLatin1(quorvel::ui::kMimeDragSource), source);
        EXPECT_EQ(Drop(m, -1), QByteArray(source) != "other") << source;
    }
    EXPECT_EQ(fixed.count(), 2);
    EXPECT_EQ(gallery.count(), 1);
    EXPECT_EQ(grid.count(), 1);
}

} // namespace
