// The titles grid over a real library: the newest selection shown, play
// commands and Enter/double-click in the right place of the queue, random
// tracks, selected values and the clipboard, sorting on the worker, the
// layout kept in the library, commands waiting for their receivers.
#include "GridFixture.h"

#include "Language.h"
#include "LibraryWorker.h"
#include "PlayerController.h"
#include "gallery/CoverForm.h"
#include "grid/TitlesColumns.h"
#include "grid/TitlesGrid.h"
#include "grid/TitlesModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "CheckListForm.h"
#include <QListWidget>

using namespace quorvel::context;
using quorvel::grid::TitlesColumnOf;
using quorvel::grid::TTitlesGrid;

namespace gridtest {
namespace {

// Fixture with a shown grid built on the base fixture's context. SetUp loads the whole library and
// sorts by title, so each test starts from the same six rows in a known order. The helpers find
// rows by title and columns by field name at the moment of the call, so they stay right after a
// sort or a requery. Tests then drive the grid through its view, its actions or its methods, and
// read the results from the player queue, the plays recorded in oEngine, the clipboard or signals.
class TitlesGrid : public GridFixture {
protected:
    // The base runs first because the grid is built from *oContext. The rows are requested before
    // the sort, and the wait for Sorted keeps a test from reading the list too early.
    void SetUp() override {
        GridFixture::SetUp();
        oGrid = std::make_unique<TTitlesGrid>(*oContext);
        oGrid->resize(900, 400);
        oGrid->show();
        reloadAll();
        // A stable order for the tests: by title.
        sortAndWait(TitlesColumnOf(QStringLiteral("TITLE")), Qt::AscendingOrder);
    }
    // The grid was built on the context, so it goes before the base class takes its own objects
    // down.
    void TearDown() override {
        oGrid.reset();
        GridFixture::TearDown();
    }
    // The spy exists before the indicator changes, so a signal sent at once is counted too. Qt's
    // header ignores a request for the column and order it already has, so ask for one that
    // differs or the wait runs out. The assert leaves only this helper; the calling test goes on
    // after a timeout.
    void sortAndWait(int fColumn, Qt::SortOrder fOrder) {
        QSignalSpy sorted(oGrid.get(), &TTitlesGrid::Sorted);
        oGrid->View().horizontalHeader()->setSortIndicator(fColumn, fOrder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sorted.isEmpty(); }, kTimeout));
    }
    // Gives the display text, not the stored value. An invalid index gives an empty string, so a
    // wrong row shows up as a text mismatch.
    QString cell(int fRow, const char* fField) const {
        return oGrid->Model().index(fRow, TitlesColumnOf(QLatin1String(fField))).data().toString();
    }
    // Reads the rows from top to bottom, so comparing the result with a list checks the content
    // and the sort order together.
    QStringList column(const char* fField) const {
        QStringList out;
        for (int r = 0; r < oGrid->RowCount(); ++r)
            out << cell(r, fField);
        return out;
    }
    // The first match in the present order, or -1 when the title is not listed; select() turns
    // that into a failed assert.
    int rowOf(const QString& fTitle) const { return int(column("TITLE").indexOf(fTitle)); }
    // Selects the rows of these titles, in this order.
    void select(const QStringList& fTitles) {
        QItemSelectionModel* s = oGrid->View().selectionModel();
        // Removes the selected rows but leaves the current index alone; the loop below moves that
        // itself.
        s->clearSelection();
        for (const QString& t : fTitles) {
            const QModelIndex i = oGrid->Model().index(rowOf(t), 0);
            ASSERT_TRUE(i.isValid()) << t.toStdString();
            // Select without Clear adds each row to the earlier ones, so the selection grows in
            // the order of fTitles. Tests depend on that order: Menuet before Aria is the reverse
            // of the sorted list.
            s->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // NoUpdate moves the focus without changing the selection. The last title given ends
            // as the focused row, which the composition command and the Enter key test need.
            s->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        }
    }
    // A queue of two titles with the first playing.
    void queueTwoPlaying() {
        TTrackArray a = NewTrackArray(2);
        a[0]->Title = "Q1";
        a[0]->FilePath = "/q/1.flac";
        a[1]->Title = "Q2";
        a[1]->FilePath = "/q/2.flac";
        oContext->Player().AddTracksEnd(a);
        oContext->Player().LoadListAndPlay(true);
        // Starting Q1 is itself recorded as a play. Dropping it here lets a test count only the
        // plays its own command causes.
        oEngine->Played.clear();
    }

    // Exists only between SetUp and TearDown.
    std::unique_ptr<TTitlesGrid> oGrid;
};

TEST_F(TitlesGrid, ListsTheNewestSelectionWithCountAndCaptions) {
    EXPECT_EQ(oGrid->RowCount(), 6);
    EXPECT_EQ(oGrid->CountLine(), "All (6 tracks)");
    EXPECT_EQ(column("TITLE"), QStringList({"Aria", "Forlane", "Menuet", "Prélude", "Variatio 1", "Variatio 2"}));
    // A composer chosen: only the newest requery's titles.
    TSelectionRequest ravel;
    ravel.Choices = {TPanelChoice{etComposer, QString(), QStringLiteral("Ravel")}};
    // The key is given out by the database, so it is looked up by name before the choice can be
    // sent.
    const QStringList keys = gEnv->Strings(QStringLiteral("SELECT NDX FROM COMPOSERS WHERE COMPOSER = 'Ravel'"));
    ASSERT_EQ(keys.size(), 1);
    ravel.Choices[0].Key = keys[0];
    // Made before the requery, so the signal waited for belongs to the new titles and not to the
    // sort in SetUp.
    QSignalSpy sorted(oGrid.get(), &TTitlesGrid::Sorted);
    requery(ravel);
    // The grid is sorted by title: the new titles come in that order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sorted.isEmpty(); }, kTimeout));
    EXPECT_EQ(column("TITLE"), QStringList({"Forlane", "Menuet", "Prélude"}));
    EXPECT_EQ(oGrid->CountLine(), "All (3 tracks)");

    const int time = TitlesColumnOf(QStringLiteral("DURATION"));
    EXPECT_EQ(oGrid->Model().headerData(time, Qt::Horizontal).toString(), "Time");
    // Nothing is reloaded or waited for after the switch: the header, the count line and the
    // action texts must answer in the new language at once.
    quorvel::ui::SwitchLanguage(2);
    EXPECT_EQ(oGrid->Model().headerData(time, Qt::Horizontal).toString(), QString::fromUtf8("Durée"));
    EXPECT_EQ(oGrid->CountLine(), "Tous (3 pistes)");
    EXPECT_EQ(oGrid->Action(TTitlesGrid::TCommand::PlayNow)->text(), "Jouer maintenant");
    // The language is shared by the whole process. Without this, later tests that compare English
    // texts would fail.
    quorvel::ui::SwitchLanguage(1);
    EXPECT_EQ(oGrid->Action(TTitlesGrid::TCommand::PlayNow)->text(), "Play now");
}

TEST_F(TitlesGrid, DisplayRulesOnStoredValues) {
    const int row = rowOf("Aria");
    EXPECT_EQ(cell(row, "ALBUMARTIST"), "Glenn Gould & Someone Else");
    EXPECT_EQ(cell(row, "GENRE"), "Baroque");
    const QModelIndex track = oGrid->Model().index(row, TitlesColumnOf(QStringLiteral("TRACKNUMBER")));
    EXPECT_EQ(track.data().toInt(), 1);
    // The mask drops the vertical part of the flags: left plus vertically centred is 0x81 and
    // becomes 0x01, which is AlignLeft. So the number column must be left-aligned, however it is
    // placed vertically.
    EXPECT_EQ(track.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
}

// Runs the four commands on the same queue, then the path of a drop, then an empty selection.
TEST_F(TitlesGrid, PlayCommandsPutTheSelectionInTheRightPlace) {
    struct TCase {
        TTitlesGrid::TPlay Command;
        QStringList Queue;
        bool Restarts; // playback starts from the first added track
    };
    // The selection is Menuet, then Aria, and each queue keeps that order although the grid lists
    // Aria first. Now replaces the queue, First goes before Q1, Next goes right behind the playing
    // Q1, and Last goes behind Q2. Only the first two start playback again.
    const QList<TCase> cases = {
        {TTitlesGrid::TPlay::Now, {"Menuet", "Aria"}, true},
        {TTitlesGrid::TPlay::First, {"Menuet", "Aria", "Q1", "Q2"}, true},
        {TTitlesGrid::TPlay::Next, {"Q1", "Menuet", "Aria", "Q2"}, false},
        {TTitlesGrid::TPlay::Last, {"Q1", "Q2", "Menuet", "Aria"}, false},
    };
    for (const TCase& c : cases) {
        // Each case starts from exactly Q1 and Q2; otherwise the tracks added by the case before
        // would still be queued.
        oContext->Player().Clear();
        queueTwoPlaying();
        select({"Menuet", "Aria"});
        oGrid->Play(c.Command);
        EXPECT_EQ(queueTitles(), c.Queue) << int(c.Command);
        if (c.Restarts) {
            ASSERT_EQ(oEngine->Played.size(), 1) << int(c.Command);
            // t5.flac is Menuet, the first title selected. Either case of the folder name is
            // accepted.
            EXPECT_TRUE(oEngine->Played[0].endsWith("/ravel/t5.flac") || oEngine->Played[0].endsWith("/Ravel/t5.flac"))
                << oEngine->Played[0].toStdString();
        } else {
            EXPECT_TRUE(oEngine->Played.isEmpty()) << int(c.Command);
        }
    }
    // Dropped on the queue: at its end, nothing started.
    oContext->Player().Clear();
    // queueTwoPlaying() also clears the recorded plays, so the check below that nothing started
    // covers the drop alone.
    queueTwoPlaying();
    select({"Forlane"});
    // In Qt the caller owns what mimeData() returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> dragged(
        oGrid->Model().mimeData(oGrid->View().selectionModel()->selectedIndexes()));
    // This step only tells where the dragged data came from. The adding is done by
    // SelectedPlayLast() below, so Forlane appears once in the queue.
    ASSERT_EQ(dropOnQueue(*dragged), TQueueView::esrcTitlePanel); // the rows, not the files by path
    oGrid->SelectedPlayLast();
    EXPECT_EQ(queueTitles(), QStringList({"Q1", "Q2", "Forlane"}));
    EXPECT_TRUE(oEngine->Played.isEmpty());
    // Nothing selected: nothing happens.
    oGrid->View().selectionModel()->clearSelection();
    // Now is the strictest choice here: it replaces the queue when something is selected, so three
    // remaining titles prove that an empty selection does not clear it.
    oGrid->Play(TTitlesGrid::TPlay::Now);
    EXPECT_EQ(queueTitles().size(), 3);
}

// Both ways of starting a title must act like TPlay::First: the title goes to the front and plays,
// and the old queue stays behind it.
TEST_F(TitlesGrid, EnterAndDoubleClickPlayFirst) {
    queueTwoPlaying();
    select({"Variatio 2"});
    oGrid->View().setFocus();
    QTest::keyClick(&oGrid->View(), Qt::Key_Return);
    EXPECT_EQ(queueTitles(), QStringList({"Variatio 2", "Q1", "Q2"}));
    select({"Aria"});
    const QModelIndex i = oGrid->Model().index(rowOf("Aria"), TitlesColumnOf(QStringLiteral("TITLE")));
    // visualRect() answers in viewport coordinates, so the mouse events below go to the viewport
    // and not to the view.
    const QPoint at = oGrid->View().visualRect(i).center();
    // A click only moves the focus; the double-click plays.
    QTest::mouseClick(oGrid->View().viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(queueTitles().first(), "Variatio 2");
    QTest::mouseDClick(oGrid->View().viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(queueTitles().first(), "Aria");
    // One play for Enter and one for the double-click. The single click in between added none.
    EXPECT_EQ(oEngine->Played.size(), 2);
}

TEST_F(TitlesGrid, TrackFilledFromTheRow) {
    select({"Prélude"});
    oGrid->Play(TTitlesGrid::TPlay::Last);
    // Last appends, so the new track is the last row of the player's table.
    const TPlayerRow& r = oContext->Player().Player().Table().Rows().back();
    EXPECT_EQ(r.Title, QString::fromUtf8("Prélude"));
    EXPECT_EQ(r.Composer, "Ravel");
    EXPECT_EQ(r.Composition, "Le Tombeau de Couperin");
    EXPECT_EQ(r.Album, "Ravel album");
    EXPECT_EQ(r.TrackNumber, 1);
    EXPECT_TRUE(r.FilePath.endsWith("/t4.flac"));
    // The path must lead to a real file on disk, not only end in the right name.
    EXPECT_TRUE(QFileInfo::exists(r.FilePath)) << r.FilePath.toStdString();
    // 32 characters is the length of an MD5 written in hexadecimal.
    EXPECT_EQ(r.MD5.size(), 32);
    EXPECT_GT(r.Duration, 0.0);
}

TEST_F(TitlesGrid, RandomTracksCountClearAndReload) {
    queueTwoPlaying();
    // With true the old queue goes first, so 4 titles remain instead of 2 + 4, and playback starts
    // once.
    oGrid->RandomTracks(4, true);
    EXPECT_EQ(queueTitles().size(), 4);
    EXPECT_FALSE(queueTitles().contains("Q1"));
    EXPECT_EQ(oEngine->Played.size(), 1);
    // More than listed: one draw per listed title, added at the end.
    oGrid->RandomTracks(100, false);
    // 100 are asked for but only 6 titles are listed, so 6 are drawn: 4 + 6 = 10. With false the
    // queue is kept.
    EXPECT_EQ(queueTitles().size(), 10);

    // Filtered to Ravel, the main window's command reloads first.
    TSelectionRequest ravel;
    ravel.Choices = {TPanelChoice{etComposer,
                                  gEnv->Strings(QStringLiteral("SELECT NDX FROM COMPOSERS WHERE COMPOSER = 'Ravel'"))
                                      .value(0),
                                  QStringLiteral("Ravel")}};
    requery(ravel);
    (void)QTest::qWaitFor([&] { return oGrid->RowCount() == 3; }, kTimeout);
    // The result of the wait is ignored because this assert reports the actual row count when it
    // fails.
    ASSERT_EQ(oGrid->RowCount(), 3);
    oContext->Player().Clear();
    int reloads = 0;
    // The callback starts the requery and returns its command number. The draw happens only after
    // the new rows have arrived, so the queue is still to be waited for when this call returns.
    oGrid->RandomTracks(200, true, [&] {
        ++reloads;
        return oContext->Worker().Requery(TSelectionRequest::ReloadAll());
    });
    // Six titles, not three, show that the draw used the reloaded list. The 200 asked for are
    // capped at the size of that list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueTitles().size() == 6; }, kTimeout));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(oGrid->RowCount(), 6);
    // Everything listed already: no reload.
    oGrid->RandomTracks(200, true, [&] {
        ++reloads;
        return quint64(0);
    });
    // The reload path above answers later, so the counter is checked after drain() and not
    // straight after the call.
    drain();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(queueTitles().size(), 6);
}

// Files, tracks and copied titles follow the order of selection, not the order of the rows. A
// caller can therefore match the lists by position.
TEST_F(TitlesGrid, SelectedValuesAndClipboard) {
    select({"Menuet", "Forlane", "Prélude", "Aria"});
    QStringList files;
    EXPECT_EQ(oGrid->SelectedFileNames(files), 4);
    // Position 0 is Menuet (t5.flac) and position 3 is Aria (t0.flac), as selected above. The
    // sorted grid would put Aria first.
    EXPECT_TRUE(files[0].endsWith("/Ravel/t5.flac")) << files[0].toStdString();
    EXPECT_TRUE(files[3].endsWith("/Bach/t0.flac"));
    QStringList titles;
    EXPECT_EQ(oGrid->SelectedTracks(titles), 4);
    EXPECT_EQ(titles, QStringList({"Menuet", "Forlane", "Prélude", "Aria"}));
    EXPECT_EQ(oGrid->SelectedKeys().size(), 4);

    oGrid->CopyTitlesToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Menuet\nForlane\nPrélude\nAria"));
    ASSERT_NE(oGrid->ClipboardWindow(), nullptr);
    // The window must show the very text that went to the clipboard, so one is compared with the
    // other.
    EXPECT_EQ(oGrid->ClipboardWindow()->toPlainText(), QApplication::clipboard()->text());
    EXPECT_EQ(oGrid->ClipboardWindow()->window()->windowTitle(), "Copied to clipboard");

    // Folders: sorted, "ravel" and "Ravel" once, Bach's two titles once.
    select({"Menuet", "Forlane", "Prélude", "Aria", "Variatio 1"});
    // Five titles give two folders. Here folders that differ only by case count as one; the
    // command that removes folders keeps them apart.
    oGrid->CopyFoldersToClipboard();
    const QStringList folders = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(folders.size(), 2) << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(folders[0].endsWith("/Bach"));
    EXPECT_TRUE(folders[1].endsWith("/Ravel"));

    // The composition of the focused row, cut before its ";".
    select({"Variatio 1"});
    // Works on the focused row, which select() sets along with the selection.
    oGrid->CopyCompositionToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "Goldberg Variations");

    oGrid->View().selectionModel()->clearSelection();
    QStringList none;
    // The return value is the number of entries, so 0 goes with an empty list.
    EXPECT_EQ(oGrid->SelectedFileNames(none), 0);
    EXPECT_TRUE(none.isEmpty());
}

// Each call changes the column or the order, as sortAndWait() needs.
TEST_F(TitlesGrid, SortsTextAndNumberColumnsBothWays) {
    sortAndWait(TitlesColumnOf(QStringLiteral("TITLE")), Qt::DescendingOrder);
    EXPECT_EQ(column("TITLE"), QStringList({"Variatio 2", "Variatio 1", "Prélude", "Menuet", "Forlane", "Aria"}));
    const int track = TitlesColumnOf(QStringLiteral("TRACKNUMBER"));
    sortAndWait(track, Qt::DescendingOrder);
    // Two pairs of titles share a track number (3 and 1). The numbers are compared and not the
    // titles, since the order inside a pair is not part of this check.
    EXPECT_EQ(column("TRACKNUMBER"), QStringList({"5", "3", "3", "2", "1", "1"}));
    sortAndWait(track, Qt::AscendingOrder);
    EXPECT_EQ(column("TRACKNUMBER"), QStringList({"1", "1", "2", "3", "3", "5"}));
}

TEST_F(TitlesGrid, PlayingTimeOfTheListedTitles) {
    QSignalSpy changed(oGrid.get(), &TTitlesGrid::PlayingTimeChanged);
    const QStringList durations = column("DURATION");
    qint64 expected = 0;
    // The minutes are not cut at 60, so the text before the colon may exceed 59: "61:30" gives 61
    // * 60 + 30 = 3690 seconds.
    for (const QString& d : durations)
        expected += d.section(':', 0, 0).toLongLong() * 60 + d.section(':', 1, 1).toLongLong();
    // 61:30 and five times 4:05.
    EXPECT_EQ(expected, 61 * 60 + 30 + 5 * 245);
    EXPECT_EQ(oGrid->PlayingSeconds(), expected);
    EXPECT_EQ(oGrid->CalculatePlayingTime(), "1 hour 21 minutes 55 seconds");
    oGrid->SetTitles({}, 0);
    EXPECT_EQ(oGrid->CalculatePlayingTime(), "Empty");
    ASSERT_FALSE(changed.isEmpty());
    // Only the last signal is read, as the number of earlier ones does not matter.
    EXPECT_EQ(changed.last().at(0).toString(), "Empty");
}

// Changes order, width and visibility in one grid, stores them, restores them in a second grid,
// then feeds that one damaged data.
TEST_F(TitlesGrid, LayoutKeptInTheLibraryAndDamagedStreamsFallBack) {
    QHeaderView* header = oGrid->View().horizontalHeader();
    const int title = TitlesColumnOf(QStringLiteral("TITLE"));
    const int isrc = TitlesColumnOf(QStringLiteral("ISRC"));
    const int album = TitlesColumnOf(QStringLiteral("ALBUM"));
    // moveSection() takes visual positions while the resize and hide calls take logical ones, so
    // the title's place is converted first.
    header->moveSection(header->visualIndex(title), 0);
    header->resizeSection(title, 333);
    header->setSectionHidden(isrc, false);
    header->setSectionHidden(album, true);
    QSignalSpy finished(&oContext->Worker(), &TLibraryWorker::CommandFinished);
    // StoreLayout() returns the number of its worker command. The wait compares that number,
    // because another command on the same worker may finish in between.
    const quint64 stored = oGrid->StoreLayout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() && finished.last().at(0).toULongLong() == stored; },
                                kTimeout));
    EXPECT_TRUE(finished.last().at(1).toBool());

    // Another grid restores it from the library.
    TTitlesGrid other(*oContext);
    QHeaderView* h = other.View().horizontalHeader();
    // A new grid hides ISRC. Seeing it shown after the restore therefore proves that the stored
    // layout was applied.
    EXPECT_TRUE(h->isSectionHidden(isrc));
    const quint64 restored = other.RestoreLayout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() && finished.last().at(0).toULongLong() == restored; },
                                kTimeout));
    // The worker has reported the command as finished, but work may still be queued for the grid,
    // so pending events run before the header is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(h->visualIndex(title), 0);
    EXPECT_EQ(h->sectionSize(title), 333);
    EXPECT_FALSE(h->isSectionHidden(isrc));
    EXPECT_TRUE(h->isSectionHidden(album));
    // The sort column travels with the layout: the title sort comes from SetUp in the first grid.
    EXPECT_EQ(h->sortIndicatorSection(), title);

    // Damaged bytes: the default layout.
    for (const QByteArray& bad : {QByteArray("garbage"), oGrid->SaveIOGridSettings().left(20), QByteArray()}) {
        // A false answer must still leave a complete default layout: album shown, ISRC hidden, and
        // title back at the position equal to its logical index. The first round has to undo the
        // layout restored above.
        EXPECT_FALSE(other.LoadIOGridSettings(bad));
        EXPECT_FALSE(h->isSectionHidden(album));
        EXPECT_TRUE(h->isSectionHidden(isrc));
        EXPECT_EQ(h->visualIndex(title), title);
    }
}

// A command that another window carries out is enabled only while something is connected to its
// signal.
TEST_F(TitlesGrid, CommandsOfOtherWindowsWaitForTheirReceivers) {
    using C = TTitlesGrid::TCommand;
    oGrid->UpdateCommands();
    for (C c : {C::FilesInfo, C::EditTags, C::UndoEdit, C::CopyConvert, C::RemoveFolders})
        EXPECT_FALSE(oGrid->Action(c)->isEnabled()) << int(c);
    EXPECT_TRUE(oGrid->Action(C::PlayNow)->isEnabled());

    QStringList edited, converted, removed;
    QList<qint64> keys;
    // These handlers write to local variables of the test while the grid lives on until TearDown,
    // so the signals may be sent only during the test body.
    QObject::connect(oGrid.get(), &TTitlesGrid::EditTagsRequested,
                     [&](const QStringList& fPaths, const QList<qint64>& fKeys) {
                         edited = fPaths;
                         keys = fKeys;
                     });
    QObject::connect(oGrid.get(), &TTitlesGrid::CopyConvertRequested, [&](const QStringList& f) { converted = f; });
    QObject::connect(oGrid.get(), &TTitlesGrid::RemoveFoldersRequested, [&](const QStringList& f) { removed = f; });
    // The connections alone do not refresh the actions; UpdateCommands() has to run again after
    // them.
    oGrid->UpdateCommands();
    EXPECT_TRUE(oGrid->Action(C::EditTags)->isEnabled());
    // No receiver was connected for this command, so it stays disabled while its neighbours become
    // available.
    EXPECT_FALSE(oGrid->Action(C::UndoEdit)->isEnabled());

    // Nothing selected: the error, no request.
    oGrid->View().selectionModel()->clearSelection();
    oMessages.clear();
    oGrid->Action(C::EditTags)->trigger();
    oGrid->Action(C::CopyConvert)->trigger();
    // One message per triggered command. Being enabled depends on the receiver, not on the
    // selection, so the empty selection is caught when the command runs.
    EXPECT_EQ(oMessages, QStringList({"No files selected", "No files selected"}));
    EXPECT_TRUE(edited.isEmpty());

    select({"Aria", "Menuet", "Forlane"});
    oGrid->Action(C::EditTags)->trigger();
    oGrid->Action(C::CopyConvert)->trigger();
    // Three titles give three folders: Bach's, and two for Ravel that differ by case. On a
    // case-sensitive disk those are separate folders.
    oGrid->Action(C::RemoveFolders)->trigger();
    EXPECT_EQ(edited.size(), 3);
    EXPECT_EQ(keys.size(), 3);
    EXPECT_EQ(converted, edited);
    // Folders differing by case only are both removed.
    ASSERT_EQ(removed.size(), 3) << removed.join('|').toStdString();
}

TEST_F(TitlesGrid, ExploreDirectoryOpensExistingFoldersOnly) {
    QStringList opened;
    // Replaces the real opener, so no file manager starts during the test. True reports success,
    // and no message follows.
    oGrid->SetFolderOpener([&](const QString& f) {
        opened << f;
        return true;
    });
    select({"Aria"});
    oGrid->ExploreDirectory();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("/Bach"));
    EXPECT_TRUE(oMessages.isEmpty());
}

TEST_F(TitlesGrid, ViewCoverShowsTheEmbeddedPictureThenHides) {
    select({"Aria"});
    auto& cover = oGrid->CoverForm();
    oGrid->ViewCover();
    // The picture is read on another thread, so the window appears some time after ViewCover()
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cover.isVisible(); }, kTimeout));
    EXPECT_TRUE(cover.HasPicture());
    EXPECT_FALSE(cover.ShowsNoCover());
    EXPECT_EQ(cover.size(), QSize(157, 150));
    EXPECT_TRUE(cover.TimerActive());
    // The window's own timer hides it; nothing in the test closes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cover.isVisible(); }, 3000));
    // Hiding also lets go of the picture, so an old cover cannot remain for the next title.
    EXPECT_FALSE(cover.HasPicture());
    // A missing file returns false and puts the window in its "no cover" state.
    EXPECT_FALSE(cover.LoadFromFile("  /no/such/picture.jpg "));
    EXPECT_TRUE(cover.ShowsNoCover());
}

TEST_F(TitlesGrid, ViewCoverReadsOffTheWindowThreadAndTheNewestRequestWins) {
    auto& cover = oGrid->CoverForm();
    // A reader that waits until the test lets it go, per audio file.
    struct TGate {
        // Starts with no permits, so a reader blocks until the test calls release().
        QSemaphore Go;
        // Written by the reader's thread and read by the test's thread, hence atomic.
        std::atomic<bool> OffWindowThread{false};
        std::atomic<bool> Done{false};
    };
    // The reader holds shared pointers by value, so a read that is still blocked keeps its gate
    // alive even if the test has already ended.
    auto aria = std::make_shared<TGate>(), menuet = std::make_shared<TGate>();
    QThread* window = QThread::currentThread();
    cover.SetReader([aria, menuet, window](const QString&, const QString& fAudio) {
        const bool isAria = fAudio.endsWith("/t0.flac");
        TGate& gate = isAria ? *aria : *menuet;
        gate.OffWindowThread = QThread::currentThread() != window;
        // The limit of 20 seconds ends a read whose gate was never opened, for example after a
        // failed assert.
        const bool released = gate.Go.tryAcquire(1, 20000);
        QImage image(400, 400, QImage::Format_RGB32);
        // Red for Aria and blue for Menuet, so the shown pixel tells at the end whose answer won.
        image.fill(isAria ? Qt::red : Qt::blue);
        gate.Done = true;
        return released ? image : QImage();
    });
    QSignalSpy arrived(&cover, &quorvel::gallery::TCoverForm::CoverArrived);

    select({"Aria"});
    oGrid->ViewCover();
    select({"Menuet"});
    oGrid->ViewCover(); // asked again before the first answer came
    EXPECT_TRUE(cover.Loading());
    // The window thread goes on while the reads wait.
    QTest::qWait(50);
    EXPECT_FALSE(cover.isVisible());

    // The older answer comes first and is dropped.
    aria->Go.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return aria->Done.load(); }, kTimeout));
    // Done is set before the reader returns, so the answer still has to travel to the window
    // thread. This pause gives a wrongly accepted one time to appear.
    QTest::qWait(100);
    EXPECT_TRUE(aria->OffWindowThread);
    EXPECT_FALSE(cover.isVisible());
    // A dropped answer must not announce itself either; CoverArrived is sent for the accepted one
    // only.
    EXPECT_TRUE(arrived.isEmpty());

    menuet->Go.release();
    ASSERT_TRUE(arrived.wait(kTimeout));
    EXPECT_TRUE(menuet->OffWindowThread);
    EXPECT_FALSE(cover.Loading());
    EXPECT_TRUE(cover.isVisible());
    ASSERT_EQ(arrived.size(), 1);
    // The signal carries the request's number. Menuet was the second ViewCover() call, so it is 2.
    EXPECT_EQ(arrived[0][0].toULongLong(), 2u);
    EXPECT_FALSE(cover.ShowsNoCover());
    // (78, 75) is about the middle of the 157 by 150 window, where the picture is drawn.
    EXPECT_EQ(cover.grab().toImage().pixelColor(78, 75), QColor(Qt::blue));
    cover.hide();
}

} // namespace
} // namespace gridtest

namespace gridtest {
namespace {

// The pickers are modal: the test acts on them once they are shown.
template <typename TForm>
void whenShown(const std::function<void(TForm&)>& fAct) {
    // The timer is set before the modal call and fires inside that window's own event loop. fAct
    // is copied because whenShown() has returned by then. It must close the window, or the modal
    // call never comes back; if no such window shows within 5 seconds, fAct does not run.
    QTimer::singleShot(0, [fAct] {
        (void)QTest::qWaitFor([] { return qobject_cast<TForm*>(QApplication::activeModalWidget()) != nullptr; },
                              5000);
        if (auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget()))
            fAct(*form);
    });
}

using quorvel::ui::TCheckListForm;

TEST_F(TitlesGrid, ColumnChooserStaysOpenWithNothingChecked) {
    bool stayedOpen = false;
    const QString title = quorvel::grid::TitlesColumnCaption(TitlesColumnOf(QStringLiteral("TITLE")));
    whenShown<TCheckListForm>([&](TCheckListForm& fForm) {
        EXPECT_EQ(fForm.windowTitle(), "Select the columns you want visible");
        // An empty choice must be refused: accept() returns with the window still open, which
        // stayedOpen records for the check after the modal call.
        fForm.CheckAllItems(false);
        fForm.accept();
        stayedOpen = fForm.isVisible();
        for (int i = 0; i < fForm.Count(); ++i)
            if (fForm.List()->item(i)->text() == title || fForm.List()->item(i)->text() == "Time")
                fForm.SetChecked(i, true);
        fForm.accept();
    });
    oGrid->SetVisibleColumns();
    EXPECT_TRUE(stayedOpen);
    QHeaderView* h = oGrid->View().horizontalHeader();
    QStringList shown;
    // Goes through the logical indexes, so the expected order does not depend on where the
    // sections were moved.
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            shown << oGrid->Model().headerData(c, Qt::Horizontal).toString();
    // The checked columns replace the visible set; they are not added to it.
    EXPECT_EQ(shown, QStringList({title, "Time"}));
}

// The picker changes both arguments on acceptance: the field names, and a number from which it can
// restore its checks later.
TEST_F(TitlesGrid, FilterFieldPickerAnswersTheCheckedFields) {
    QStringList fields = {"TITLE"};
    quint64 state = 0;
    // Nothing checked: the error, the picker stays; then "Classical".
    whenShown<TCheckListForm>([&](TCheckListForm& fForm) {
        fForm.CheckAllItems(false);
        fForm.accept();
        EXPECT_TRUE(fForm.isVisible());
        // The preset is found by its English caption, so this needs the language to be English.
        const QList<QAction*> buttons = fForm.findChildren<QAction*>();
        for (QAction* a : buttons)
            if (a->text() == "Classical")
                a->trigger();
        fForm.accept();
    });
    EXPECT_TRUE(oGrid->PickFilterFields(fields, state));
    EXPECT_EQ(oMessages, QStringList({"Please check at least one field"}));
    // The preset's five fields replace the TITLE passed in, in this order.
    EXPECT_EQ(fields, QStringList({"TITLE", "ALBUM", "ALBUMARTIST", "COMPOSER", "COMPOSITION"}));
    EXPECT_NE(state, 0u);

    // The stored state checks the same items again; "Cancel" changes nothing.
    QStringList checkedAgain;
    whenShown<TCheckListForm>([&](TCheckListForm& fForm) {
        // Read before rejecting, to see what the stored state checked when the picker opened.
        checkedAgain = fForm.ListChecked();
        fForm.reject();
    });
    const QStringList before = fields;
    EXPECT_FALSE(oGrid->PickFilterFields(fields, state));
    EXPECT_EQ(checkedAgain.size(), 5);
    EXPECT_EQ(fields, before);
}

} // namespace
} // namespace gridtest
