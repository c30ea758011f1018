// The main window's pieces on their own: font sizes, the search box, dropped
// paths, the folder chooser.
#include "LibTestEnv.h"
#include "UserMessages.h"
#include "XMLClassic.h"
#include "shell/DesktopActions.h"
#include "shell/FontSizer.h"
#include "shell/ProgramStyle.h"
#include "shell/ScanFoldersForm.h"
#include "shell/SearchBox.h"
#include "shell/Skins.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

namespace {

// Covers both ends of the list, the neighbours on either side and a size that is not in the list.
TEST(FontSizer, StepsWithinTheListAndUnknownSizesStartAtTheFirst) {
    TFontSizerTahoma f;
    struct Case {
        int start;
        bool bigger;
        int expected;
    };
    // 72 and 8 are the ends and stay put. 12 goes up to 14 and 36 down to 28, the neighbouring
    // entries. 13 is not in the list, so it counts as the first size, 8, and one step up gives 9.
    const Case cases[] = {{72, true, 72}, {8, false, 8}, {13, true, 9}, {12, true, 14}, {36, false, 28}};
    for (const Case& c : cases) {
        f.SetSize(c.start);
        c.bigger ? f.Bigger() : f.Smaller();
        EXPECT_EQ(f.Size(), c.expected) << "from " << c.start;
    }
    // The replacement happens in SetSize itself, before any step is taken.
    f.SetSize(13);
    EXPECT_EQ(f.Size(), 8);
}

TEST(SearchBox, FiltersAfterThePauseOnceEnterAtOnceEscapeReloads) {
    TSearchBox box;
    // A short pause keeps the test quick; the waits of 120 ms below are more than twice as long.
    box.SetDelay(50);
    QSignalSpy filter(&box, &TSearchBox::FilterRequested);
    QSignalSpy reload(&box, &TSearchBox::ReloadRequested);
    box.show();
    QTest::keyClicks(&box, QStringLiteral("bach"));
    EXPECT_EQ(filter.count(), 0); // not while typing
    // The four typed letters lead to a single request that carries the whole text.
    QTRY_COMPARE_WITH_TIMEOUT(filter.count(), 1, 2000);
    EXPECT_EQ(filter.last().first().toString(), QStringLiteral("bach"));
    // Long enough for another pause to run out, so a request that repeated itself would be seen
    // here.
    QTest::qWait(120);
    EXPECT_EQ(filter.count(), 1); // one request per pause
    // The text has not changed since the last request, yet Enter sends it again. The count is read
    // without waiting, so the signal must come from within the key press.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(filter.count(), 2); // Enter filters again at once
    // Starts a new pause, which Escape has to cancel before it runs out.
    QTest::keyClicks(&box, QStringLiteral(" cantata"));
    QTest::keyClick(&box, Qt::Key_Escape);
    // Only after the full pause has passed does an unchanged count prove that the waiting request
    // is gone.
    QTest::qWait(120);
    EXPECT_EQ(filter.count(), 2); // the pending filter was dropped
    EXPECT_EQ(reload.count(), 1);
    EXPECT_TRUE(box.text().isEmpty());
}

// Five addresses go in and two come out: the missing file, the overlong name and the web address
// are dropped without failing the rest.
TEST(DroppedPaths, KeepsExistingFilesAndFoldersSortedIgnoringCase) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("beta"));
    libtest::WriteFile(dir.path() + QStringLiteral("/Alpha.flac"), "x");
    // A name of 260 letters is longer than the 255 bytes that common Linux file systems allow, so
    // it cannot name an existing file.
    const QString tooLong = dir.path() + QLatin1Char('/') + QString(260, QLatin1Char('a'));
    const QStringList got = quorvel::ui::DroppedPaths({
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/beta")),
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/missing.flac")),
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/Alpha.flac")),
        QUrl::fromLocalFile(tooLong),
        QUrl(QStringLiteral("https://example.org/a.flac")),
    });
    // beta was passed in before Alpha.flac, so the result has been sorted and not just filtered.
    EXPECT_EQ(got, QStringList({dir.path() + QStringLiteral("/Alpha.flac"), dir.path() + QStringLiteral("/beta")}));
}

// Gives each test a stored list of one scan folder and two formats, which the form reads by
// program name when it is built.
class FolderChooser : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be in place before a test builds its form, since the form is filled from these
        // settings.
        libtest::WriteSettings({music.path()}, QStringLiteral("flac;mp3"));
        scope.emplace([this](quorvel::TMessageKind, const QString& fText) {
            messages << fText;
            return false;
        });
    }
    // Each test gets a fresh fixture and with it a new empty folder, which is deleted when the
    // test ends.
    QTemporaryDir music;
    QStringList messages;
    std::optional<quorvel::TMessageScope> scope;
};

TEST_F(FolderChooser, RefusesDuplicatesAndBadPastesAndStoresOnProceed) {
    TScanFilesForLibraryForm form(QStringLiteral("QuorvelLite"));
    EXPECT_EQ(form.Folders(), QStringList{music.path()});
    EXPECT_EQ(form.CheckedFormats(), QStringList({QStringLiteral("flac"), QStringLiteral("mp3")}));

    // A repeated folder is refused with a message, and the list stays as it was.
    EXPECT_FALSE(form.AddFolder(music.path().toUpper())); // the same folder, ignoring case
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.last().endsWith(QStringLiteral("is already in your list")));

    QDir(music.path()).mkpath(QStringLiteral("jazz"));
    const QString jazz = music.path() + QStringLiteral("/jazz");
    // One pasted text with three kinds of line: the blank one is skipped silently, the existing
    // folder is added, and the unknown one is reported while the others still count. A folder
    // inside one already listed is not a duplicate.
    form.PasteFolders(QStringLiteral("  \n") + jazz + QStringLiteral("\n/no/such/folder\n"));
    EXPECT_EQ(form.Folders(), QStringList({music.path(), jazz}));
    EXPECT_EQ(messages.last(), QStringLiteral("/no/such/folder: Directory not valid"));

    // The file exists, so the refusal below is about its not being a folder.
    libtest::WriteFile(jazz + QStringLiteral("/a.flac"), "x");
    form.AddDropped({jazz + QStringLiteral("/a.flac")});
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Please, select only directories")));

    ASSERT_TRUE(form.Proceed());
    // Read back through a separate object, so the check sees what Proceed wrote to the file and
    // not what the form holds.
    TXMLClassic xml(QStringLiteral("QuorvelLite"));
    ASSERT_TRUE(xml.LoadFile());
    EXPECT_EQ(xml.GetUserScanPaths(), QStringList({music.path(), jazz}));
}

TEST_F(FolderChooser, AFirstScanTicksEveryFormat) {
    TXMLClassic xml(QStringLiteral("QuorvelLite"));
    ASSERT_TRUE(xml.LoadFile());
    // An empty list of formats is the state before any scan; the form has to offer all formats
    // ticked then, not none.
    ASSERT_TRUE(xml.SetUserAudioFormats({}));
    ASSERT_TRUE(xml.SaveFile());
    TScanFilesForLibraryForm form(QStringLiteral("QuorvelLite"));
    // Without this, an empty list widget and no ticked formats would compare as 0 and 0 and pass.
    ASSERT_FALSE(form.CheckedFormats().isEmpty());
    EXPECT_EQ(form.CheckedFormats().size(), form.findChild<QListWidget*>(QStringLiteral("formatList"))->count());
}

TEST_F(FolderChooser, ProceedNeedsAFormatAndAFolder) {
    TScanFilesForLibraryForm form(QStringLiteral("QuorvelLite"), music.path());
    // The path passed in shows up in the window title instead of in the list, even though the
    // settings name the same folder.
    EXPECT_TRUE(form.Folders().isEmpty()); // a default path starts an empty list
    EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" (") + music.path() + QLatin1Char(')')));
    // The formats from the settings are still ticked, so the missing folder is the sole reason for
    // this refusal. Below it is the other way round.
    EXPECT_FALSE(form.Proceed());
    EXPECT_EQ(messages.last(), QStringLiteral("The list of folders to scan is empty"));
    form.AddFolder(music.path());
    // The wildcard matches every entry, so this clears all the ticks whatever formats the list
    // offers.
    for (QListWidgetItem* item : form.findChild<QListWidget*>(QStringLiteral("formatList"))->findItems(
             QStringLiteral("*"), Qt::MatchWildcard))
        item->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(form.Proceed());
    EXPECT_EQ(messages.last(), QStringLiteral("You need to choose at least one audio format"));
    // Neither refusal closed the form with an accepting result.
    EXPECT_EQ(form.result(), 0);
}

} // namespace

namespace {

// A vertical bar fLength lines tall, or a horizontal one fLength wide.
QImage paintedScrollBar(int fLength, int fValue = 1234, Qt::Orientation fOrientation = Qt::Vertical) {
    QScrollBar bar(fOrientation);
    const QSize size = fOrientation == Qt::Vertical ? QSize(14, fLength) : QSize(fLength, 14);
    bar.resize(size);
    bar.setRange(0, 25000);
    bar.setValue(fValue);
    // At the window's own pixel ratio, as the window paints it.
    const qreal ratio = bar.devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    bar.render(&image);
    return image;
}

} // namespace

// The program's style paints tall scroll bars in bands and keeps the pictures
// of the bars it painted: the very picture the chosen style paints, at any
// height, across, painted again, and after the bar moved; it stays in force
// when the user picks a skin.
TEST(ProgramStyle, PaintsScrollBarsAsTheChosenStyleDoes) {
    const QString before = QApplication::style()->name();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int heights[] = {30, 79, 81, 360, 1001};
    QList<QImage> plain;
    for (int h : heights)
        plain << paintedScrollBar(h);
    const QImage across = paintedScrollBar(1184, 1234, Qt::Horizontal);
    const QImage moved = paintedScrollBar(360, 20000);
    quorvel::ui::SetProgramStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (int round = 0; round < 3; ++round) { // painted, kept, then taken as kept
        for (int i = 0; i < int(std::size(heights)); ++i)
            EXPECT_TRUE(paintedScrollBar(heights[i]) == plain.at(i)) << heights[i] << " lines, round " << round;
        EXPECT_TRUE(paintedScrollBar(1184, 1234, Qt::Horizontal) == across) << "round " << round;
        EXPECT_TRUE(paintedScrollBar(360, 20000) == moved) << "round " << round;
    }
    ASSERT_TRUE(quorvel::ui::ApplySkin(QStringLiteral("Windows")));
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name().toLower(), QStringLiteral("windows"));
    quorvel::ui::ApplySkin(before);
}
