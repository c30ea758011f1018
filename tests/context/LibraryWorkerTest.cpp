// The library worker against a real library: requeries answered newest only,
// a scan stopped from another thread, messages shown on the asking thread,
// and application contexts that share nothing.
#include "AppContext.h"
#include "LibTestEnv.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "PlayerController.h"
#include "ResultSetModel.h"
#include "Settings.h"
#include "TemplateLibrary.h"
#include "UserMessages.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace quorvel::context;
using quorvel::db::TResultSnapshot;

namespace {

// In milliseconds. It is an upper bound: the waits return as soon as their condition holds.
constexpr int kTimeout = 60000;

// A library of 24 titles: 8 by each of three composers.
class LibraryWorker : public ::testing::Test {
protected:
    // Builds the library once for the whole suite. The remainder of i by 3 picks folder, composer
    // and album together, so t1, t4 and so on are by Dvořák on Album 1. Tracks and settings must
    // exist before the scan that reads them.
    static void SetUpTestSuite() {
        gEnv = new libtest::TLibEnv();
        const QStringList composers = {"Bach", "Dvořák", "Ravel"};
        for (int i = 0; i < 24; ++i)
            libtest::MakeTrack(gEnv->Music() + QStringLiteral("/%1/t%2.flac").arg(i % 3).arg(i),
                               {{etComposer, composers.at(i % 3)},
                                {etComposition, composers.at(i % 3) + QStringLiteral(" work")},
                                {etTitle, QStringLiteral("Movement %1").arg(i)},
                                {etAlbum, QStringLiteral("Album %1").arg(i % 3)}});
        libtest::WriteSettings({gEnv->Music()});
        ASSERT_TRUE(gEnv->Man->ScanFiles(true, true, false));
    }
    static void TearDownTestSuite() {
        delete gEnv;
        gEnv = nullptr;
    }

    // Opens the test library on fWorker and waits for the report.
    static bool open(TLibraryWorker& fWorker, const QString& fFile) {
        // The spy is attached before Open, so the report cannot slip by; its second argument tells
        // whether the library was opened.
        QSignalSpy reported(&fWorker, &TLibraryWorker::ConnectionChanged);
        fWorker.Open(fFile);
        return reported.wait(kTimeout) && reported.last().at(1).toBool();
    }
    // Waits until every request made so far has run (the worker runs them in order).
    static void drain(TLibraryWorker& fWorker) {
        QSignalSpy finished(&fWorker, &TLibraryWorker::CommandFinished);
        // The command does nothing; its id marks the end of the queue. Earlier commands also emit
        // CommandFinished, so the wait compares ids instead of taking the first signal.
        const quint64 id = fWorker.Run([](TLibrarySession&) { return true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() && finished.last().at(0).toULongLong() == id; },
                                    kTimeout));
    }
    // Sorted, so that a comparison does not depend on the order in which the engine returns rows.
    static QStringList column(const TResultSnapshot& fRows, const QString& fName) {
        QStringList out;
        const int c = fRows.ColumnIndex(fName);
        for (int r = 0; r < fRows.RowCount(); ++r)
            out << fRows.Text(r, c);
        out.sort();
        return out;
    }

    // Shared by the tests of the suite, whose counts rely on 24 titles: a test that adds titles
    // has to remove them again.
    static libtest::TLibEnv* gEnv;
};
libtest::TLibEnv* LibraryWorker::gEnv = nullptr;

// Three requests are queued without waiting in between: everything, then Bach, then Dvořák. The
// answer and any early rows may carry just the id of the third.
TEST_F(LibraryWorker, OnlyTheNewestRequeryIsAnswered) {
    TLibraryWorker worker;
    ASSERT_TRUE(open(worker, gEnv->LibFile));
    // Asks for the first two title rows ahead of the full answer; they arrive through TitlesHead.
    worker.SetFirstRows(2);
    QSignalSpy ready(&worker, &TLibraryWorker::SelectionReady);
    QSignalSpy heads(&worker, &TLibraryWorker::TitlesHead);
    const QString dvorakKey = gEnv->Strings(QStringLiteral("SELECT NDX FROM COMPOSERS WHERE COMPOSER = 'Dvořák'")).value(0);
    ASSERT_FALSE(dvorakKey.isEmpty());

    worker.Requery(TSelectionRequest::ReloadAll());
    TSelectionRequest bach;
    bach.Choices = {TPanelChoice{etComposer, gEnv->Strings("SELECT NDX FROM COMPOSERS WHERE COMPOSER = 'Bach'").value(0),
                                 QStringLiteral("Bach")}};
    worker.Requery(bach);
    TSelectionRequest dvorak;
    dvorak.Panels = {etComposer, etAlbum};
    dvorak.Choices = {TPanelChoice{etComposer, dvorakKey, QStringLiteral("Dvořák")}};
    const quint64 last = worker.Requery(dvorak);
    // Waiting for one SelectionReady would not do: the queue has to run dry before the count can
    // show that the older requests stayed unanswered.
    drain(worker);

    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.first().at(0).toULongLong(), last);
    for (const auto& h : heads)
        EXPECT_EQ(h.at(0).toULongLong(), last);
    const auto result = ready.first().at(1).value<TSelectionResult>();
    EXPECT_EQ(column(result.Titles, QStringLiteral("COMPOSER")), QStringList(8, QStringLiteral("Dvořák")));
    // The panels taking part come with it, narrowed to the right of the choice.
    const auto album = std::find_if(result.Panels.begin(), result.Panels.end(),
                                    [](const TPanelRows& fPanel) { return fPanel.Tag == etAlbum; });
    ASSERT_NE(album, result.Panels.end());
    // Dvořák is the composer at index 1, and that remainder also named the album, so the narrowed
    // panel holds Album 1 alone.
    EXPECT_EQ(column(album->Rows, album->Rows.ColumnName(1)), QStringList{QStringLiteral("Album 1")});

    // Requeries made one after the other are each answered; a model over the
    // answers lists what the engine lists.
    TResultSetModel model;
    // Early rows and the full answer go into the same model under the same request id, the second
    // replacing the first.
    QObject::connect(&worker, &TLibraryWorker::TitlesHead, &model,
                     [&](quint64 fId, const TResultSnapshot& fRows) { model.SetSnapshot(fRows, fId); });
    QObject::connect(&worker, &TLibraryWorker::SelectionReady, &model,
                     [&](quint64 fId, const TSelectionResult& fResult) { model.SetSnapshot(fResult.Titles, fId); });
    TSelectionRequest text;
    text.Text = QStringLiteral("movement");
    const quint64 textId = worker.Requery(text);
    // The id alone is not enough, since the two early rows already carry it; the row count shows
    // that the full answer has arrived. All 24 titles contain the word, written there with a
    // capital M.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.Read() == textId && model.rowCount() == 24; }, kTimeout));
    const quint64 reloadId = worker.Requery(TSelectionRequest::ReloadAll());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.Read() == reloadId && model.rowCount() == 24; }, kTimeout));
    EXPECT_GE(heads.count(), 2); // the first two rows of each read came ahead
}

TEST_F(LibraryWorker, AReloadSendsItsPanelsAheadOfItsTitles) {
    TLibraryWorker worker;
    ASSERT_TRUE(open(worker, gEnv->LibFile));
    QStringList order;
    QList<TPanelRows> ahead;
    // Both handlers append to one list, so it records the order in which the two signals arrive.
    QObject::connect(&worker, &TLibraryWorker::PanelsReady, &worker, [&](quint64, const QList<TPanelRows>& fPanels) {
        order << QStringLiteral("panels");
        ahead = fPanels;
    });
    QObject::connect(&worker, &TLibraryWorker::SelectionReady, &worker,
                     [&](quint64, const TSelectionResult&) { order << QStringLiteral("selection"); });
    TSelectionRequest reload = TSelectionRequest::ReloadAll();
    reload.Panels = {etComposer, etAlbum};
    worker.Requery(reload);
    drain(worker);
    // Compares the whole list, so a repeated signal would fail as well as a wrong order.
    ASSERT_EQ(order, (QStringList{QStringLiteral("panels"), QStringLiteral("selection")}));
    ASSERT_EQ(ahead.size(), 2);
    EXPECT_EQ(ahead.at(0).Tag, etComposer);
    EXPECT_TRUE(column(ahead.at(0).Rows, ahead.at(0).Rows.ColumnName(1)).contains(QStringLiteral("Dvořák")));

    // A choice narrows the panels from the titles: no panels ahead.
    order.clear();
    TSelectionRequest bach;
    bach.Choices = {TPanelChoice{etComposer, gEnv->Strings("SELECT NDX FROM COMPOSERS WHERE COMPOSER = 'Bach'").value(0),
                                 QStringLiteral("Bach")}};
    worker.Requery(bach);
    drain(worker);
    EXPECT_EQ(order, QStringList{QStringLiteral("selection")});
}

TEST_F(LibraryWorker, ScanStoppedFromAnotherThreadStopsAtTheNextFileAndCanRunAgain) {
    const QString more = gEnv->Folder() + QStringLiteral("/more");
    // Enough files that some should remain when the stop request arrives.
    for (int i = 0; i < 150; ++i)
        libtest::MakeTrack(more + QStringLiteral("/m%1.flac").arg(i),
                           {{etComposer, QStringLiteral("Satie")}, {etTitle, QStringLiteral("Piece %1").arg(i)}});
    const qint64 before = gEnv->Ints(QStringLiteral("SELECT COUNT(*) FROM TITLES")).value(0);
    TLibraryWorker worker;
    ASSERT_TRUE(open(worker, gEnv->LibFile));

    std::atomic<bool> started{false};
    // A direct connection sets the flag in the emitting thread, without waiting for this thread's
    // event loop. The flag is atomic because the stopper thread reads it.
    QObject::connect(&worker, &TLibraryWorker::ProgressCaption, &worker, [&] { started = true; },
                     Qt::DirectConnection);
    // Waits for the first progress caption: a command starts with the stop flag down, so a request
    // made before the scan began could be lost.
    std::thread stopper([&] {
        while (!started)
            std::this_thread::yield();
        worker.RequestStop();
    });
    QSignalSpy summary(&worker, &TLibraryWorker::ScanFinished);
    QSignalSpy finished(&worker, &TLibraryWorker::CommandFinished);
    TScanRequest scan;
    scan.Folders = {more};
    worker.Scan(scan);
    ASSERT_TRUE(finished.wait(kTimeout));
    stopper.join();
    ASSERT_EQ(summary.count(), 1);
    const auto stopped = summary.first().at(1).value<TScanSummary>();
    // The stop shows in two places: the summary is not completed, and the command itself reports
    // false.
    EXPECT_FALSE(stopped.Completed);
    EXPECT_FALSE(finished.first().at(1).toBool());
    EXPECT_LT(stopped.Inserted, 150);
    // What the stopped scan wrote stays; nothing else.
    const qint64 afterStop = gEnv->Ints(QStringLiteral("SELECT COUNT(*) FROM TITLES")).value(0);
    // Ties the summary to the database: with 24 titles before and, say, 10 inserted, exactly 34
    // must be there.
    EXPECT_EQ(afterStop, before + stopped.Inserted);

    // The next command starts with the flag down and completes.
    QObject::disconnect(&worker, &TLibraryWorker::ProgressCaption, &worker, nullptr);
    // Scans the same folder again. Files stored by the stopped scan must not be added twice, so
    // the total ends at 150 more than before, however far the first scan got.
    worker.Scan(scan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, kTimeout));
    EXPECT_TRUE(finished.last().at(1).toBool());
    EXPECT_TRUE(summary.last().at(1).value<TScanSummary>().Completed);
    EXPECT_EQ(gEnv->Ints(QStringLiteral("SELECT COUNT(*) FROM TITLES")).value(0), before + 150);
    // Leave the suite's library as it was.
    worker.Run([](TLibrarySession& fSession) {
        fSession.DB()->EXECQuery(QStringLiteral("DELETE FROM TITLES WHERE COMPOSER = 'Satie'"), true, true);
        return true;
    });
    drain(worker);
}

TEST_F(LibraryWorker, MessagesRaisedOnTheWorkerAreShownOnTheAskingThread) {
    TLibraryWorker worker;
    struct TSeen {
        quorvel::TMessageKind Kind;
        QString Text;
        QThread* Thread;
    };
    QList<TSeen> seen;
    // Answers true to a question and false to anything else, and notes the thread it was called
    // on.
    worker.SetMessageHandler([&](quorvel::TMessageKind fKind, const QString& fText) {
        seen.append({fKind, fText, QThread::currentThread()});
        return fKind == quorvel::TMessageKind::Question;
    });
    QThread* workerThread = nullptr;
    QSignalSpy finished(&worker, &TLibraryWorker::CommandFinished);
    // The command writes to a local variable of the test, so the test has to wait for it to finish
    // before reading the value or returning.
    worker.Run([&](TLibrarySession&) {
        workerThread = QThread::currentThread();
        quorvel::ShowError(QStringLiteral("Cannot read the file"));
        // The answer of the handler becomes the result of the command, which CommandFinished
        // carries as its second argument.
        return quorvel::AskQuestion(QStringLiteral("Proceed?"));
    });
    // This wait keeps the event loop running, which lets the handler be called on this thread
    // while the command is still under way.
    ASSERT_TRUE(finished.wait(kTimeout));
    EXPECT_TRUE(finished.first().at(1).toBool()); // the answer came back to the worker
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].Kind, quorvel::TMessageKind::Error);
    EXPECT_EQ(seen[0].Text, QStringLiteral("Cannot read the file"));
    EXPECT_EQ(seen[1].Kind, quorvel::TMessageKind::Question);
    for (const TSeen& s : seen)
        EXPECT_EQ(s.Thread, QThread::currentThread());
    EXPECT_NE(workerThread, QThread::currentThread());
}

TEST_F(LibraryWorker, TwoApplicationContextsShareNothing) {
    const QString otherLib = gEnv->Folder() + QStringLiteral("/OTHER.FDB");
    // A library fresh from the template has no titles, so 24 rows against 0 tells below which
    // library answered.
    ASSERT_TRUE(quorvel::CreateLibraryFromTemplate(otherLib));
    QStringList toA, toB;
    TAppContext a(TAppContext::TKind::Player, [&](quorvel::TMessageKind, const QString& fText) {
        toA << fText;
        return false;
    });
    TAppContext b(TAppContext::TKind::Player, [&](quorvel::TMessageKind, const QString& fText) {
        toB << fText;
        return false;
    });
    // Compares addresses: the two contexts must own separate settings, players and workers.
    EXPECT_NE(&a.Settings(), &b.Settings());
    EXPECT_NE(&a.Player(), &b.Player());
    EXPECT_NE(&a.Worker(), &b.Worker());
    ASSERT_TRUE(open(a.Worker(), gEnv->LibFile));
    ASSERT_TRUE(open(b.Worker(), otherLib));
    EXPECT_EQ(a.Worker().LibraryFile(), gEnv->LibFile);
    EXPECT_EQ(b.Worker().LibraryFile(), otherLib);

    QSignalSpy readyA(&a.Worker(), &TLibraryWorker::SelectionReady);
    QSignalSpy readyB(&b.Worker(), &TLibraryWorker::SelectionReady);
    a.Worker().Requery(TSelectionRequest::ReloadAll());
    b.Worker().Requery(TSelectionRequest::ReloadAll());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !readyA.isEmpty() && !readyB.isEmpty(); }, kTimeout));
    EXPECT_EQ(readyA.first().at(1).value<TSelectionResult>().Titles.RowCount(), 24);
    EXPECT_EQ(readyB.first().at(1).value<TSelectionResult>().Titles.RowCount(), 0);

    // Each context's messages reach its own handler only.
    a.Worker().Run([](TLibrarySession&) {
        // The call names no context. It is made inside a command of a's worker, and that is what
        // must lead it to a's handler.
        quorvel::ShowWarning(QStringLiteral("to a"));
        return true;
    });
    drain(a.Worker());
    // Runs the event loop a little longer, so that a message sent to b by mistake would have time
    // to arrive before toB is checked.
    QTest::qWait(50);
    EXPECT_EQ(toA, QStringList{QStringLiteral("to a")});
    EXPECT_TRUE(toB.isEmpty());
}

} // namespace
