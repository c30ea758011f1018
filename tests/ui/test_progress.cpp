// The progress window of long library commands over a real scan.
#include "LibTestEnv.h"
#include "LibraryWorker.h"
#include "LoopInteruptionForm.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <gtest/gtest.h>

using quorvel::context::TLibraryWorker;
using quorvel::context::TScanRequest;

namespace {

// Opens the library and waits for the worker's answer. The result is true only if a report came
// within 60 s and its second argument says connected; without a report, last() is not reached.
bool open(TLibraryWorker& fWorker, const QString& fFile) {
    QSignalSpy reported(&fWorker, &TLibraryWorker::ConnectionChanged);
    fWorker.Open(fFile);
    return reported.wait(60000) && reported.last().at(1).toBool();
}

TEST(ProgressWindow, StatusLineShowsTheFirstWordInBold) {
    // The text is escaped while the added tags are not, so a "<b>" within a file name is shown as
    // written. The bold part ends at the first space; a text without one is bold throughout.
    EXPECT_EQ(TLoopInteruptionForm::FormatStatus(QStringLiteral("Reading /music/a <b>.flac")),
              QStringLiteral("<b>Reading</b> /music/a &lt;b&gt;.flac"));
    EXPECT_EQ(TLoopInteruptionForm::FormatStatus(QStringLiteral("Done")), QStringLiteral("<b>Done</b>"));
    TLoopInteruptionForm form(nullptr);
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("<b>Patience...</b>scanning the directories")));
    // The count goes in front in brackets and so becomes the bold first word.
    form.Display_2(QStringLiteral("files read"), 12);
    EXPECT_EQ(form.StatusText(), QStringLiteral("<b>(12)</b> files read"));
}

TEST(ProgressWindow, IsModalWhileTheScanRunsAndCancelStopsIt) {
    libtest::TLibEnv env;
    for (int i = 0; i < 120; ++i)
        libtest::MakeTrack(env.Music() + QStringLiteral("/f%1.flac").arg(i),
                           {{etComposer, QStringLiteral("Satie")}, {etTitle, QStringLiteral("Piece %1").arg(i)}});
    TLibraryWorker worker;
    ASSERT_TRUE(open(worker, env.LibFile));
    QWidget owner;
    owner.show();
    TScanRequest scan;
    scan.Folders = {env.Music()};

    // Once the window shows a file being read, it is the modal window and
    // "Cancel" stops the scan. The scan waits at its first file until the
    // click (a scan this small would otherwise end before any click).
    bool wasModal = false;
    // Atomic because the handler below runs directly in the thread that emits the signal, while
    // the click is made in this one.
    std::atomic<bool> clicked{false};
    const auto hold = QObject::connect(
        &worker, &TLibraryWorker::ProgressCaption, &worker,
        [&] {
            // The wait ends after about 10 s even without a click, so a window that never appears
            // fails the test instead of hanging it.
            for (int i = 0; i < 10000 && !clicked; ++i)
                QThread::msleep(1);
        },
        Qt::DirectConnection);
    // RunModal does not return until the scan is over, so the click has to come from a timer that
    // its event loop serves.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TLoopInteruptionForm*>(QApplication::activeModalWidget());
        // Ticks are ignored until the modal window names a file of the scanned folder, and again
        // once the click has been made.
        if (!form || clicked || !form->StatusText().contains(env.Music()))
            return;
        wasModal = true;
        // Set before the click: it releases the waiting scan and keeps a later tick from clicking
        // again.
        clicked = true;
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    poll.start(2);
    bool stopped = false;
    const bool done = TLoopInteruptionForm::RunModal(
        &owner, QStringLiteral("Add folders"), worker, [&] { return worker.Scan(scan); }, &stopped);
    poll.stop();
    QObject::disconnect(hold);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(done);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // How many tracks got in before the stop is not fixed, only that the scan did not finish.
    EXPECT_LT(env.Ints(QStringLiteral("SELECT COUNT(*) FROM TITLES")).value(0), 120);

    // Left alone, the same window closes when the scan completes.
    stopped = true;
    EXPECT_TRUE(TLoopInteruptionForm::RunModal(
        &owner, QStringLiteral("Add folders"), worker, [&] { return worker.Scan(scan); }, &stopped));
    // The flag was set to true beforehand, so RunModal must have written false itself.
    EXPECT_FALSE(stopped);
    // Scanning the same folder again ends at exactly 120: tracks stored before the cancel are not
    // added twice.
    EXPECT_EQ(env.Ints(QStringLiteral("SELECT COUNT(*) FROM TITLES")).value(0), 120);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, which reads it. A platform chosen by the caller is kept,
    // so the tests can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
