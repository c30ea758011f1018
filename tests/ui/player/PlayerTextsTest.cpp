// The texts the panel shows and keeps: line records, the track-information
// toggles and label, the queue's duration, and the moves of dragged rows.
#include "PlayerTable.h"
#include "Track.h"
#include "Translate.h"
#include "player/LineRecord.h"
#include "player/PlayerPanel.h"
#include "player/PlayerToolBar.h"
#include "player/QueueReorder.h"
#include "player/TrackTexts.h"

#include <gtest/gtest.h>

#include <ostream>

// Checks functions that turn plain values or an in-memory table into texts or a new order, without
// opening a window. Several tests run through a table of cases and print the input or the expected
// text on failure. Texts depend on a language set for the whole process, so tests that compare
// them choose language 1 first and return to it after trying language 2. PrintTo makes gtest show
// readable strings; it must stay outside the unnamed namespace, because gtest finds it through
// QString's own namespace.
inline void PrintTo(const QString& fText, std::ostream* fOut) {
    *fOut << '"' << fText.toStdString() << '"';
}

namespace {

TEST(LineRecord, StoredTextsAreReadByTheFlagRules) {
    const TLineRecord classical = TLineRecord::DefaultClassical();
    // A flag is off only when it is N; other letters and missing flags count as on, so "xN" gives
    // on, off, on. The text needs exactly two @ signs, and an empty one takes the default passed
    // in.
    struct Case {
        const char* Text;
        bool Ok;
        bool Track, Rating, Thumbs;
        const char *Line1, *Line2;
    } cases[] = {
        {"", true, true, true, true, "etComposer;etComposition", "etTitle"},
        {"NNN@etTitle@", true, false, false, false, "etTitle", ""},
        {"YNY@etAlbum@etArtist;etTitle", true, true, false, true, "etAlbum", "etArtist;etTitle"},
        {"xN@etAlbum@", true, true, false, true, "etAlbum", ""}, // short flags: thumbnails on
        {"N@a@b", true, false, true, true, "a", "b"},
        {"NNN no separators", false, true, true, true, "etArtist", "etTitle"}, // bad: record kept
        {"NNN@a@b@c", false, true, true, true, "etArtist", "etTitle"},
    };
    for (const Case& c : cases) {
        // The starting record differs from the classical default, so a refused text, which leaves
        // it alone, can be told from an empty one, which replaces it.
        TLineRecord r{true, true, true, QStringLiteral("etArtist"), QStringLiteral("etTitle")};
        EXPECT_EQ(TLineRecord::Parse(QString::fromUtf8(c.Text), classical, r), c.Ok) << c.Text;
        EXPECT_EQ(r.ShowTrackNumber, c.Track) << c.Text;
        EXPECT_EQ(r.ShowRating, c.Rating) << c.Text;
        EXPECT_EQ(r.ShowThumbnails, c.Thumbs) << c.Text;
        EXPECT_EQ(r.Line1, QString::fromUtf8(c.Line1)) << c.Text;
        EXPECT_EQ(r.Line2, QString::fromUtf8(c.Line2)) << c.Text;
    }
    EXPECT_EQ(TLineRecord::DefaultOther().ToText(),
              QStringLiteral("YYY@etArtist;etAlbum@etTitle;etAlbumArtists"));
    TLineRecord r;
    ASSERT_TRUE(TLineRecord::Parse(QStringLiteral("YNN@etAlbum@"), classical, r));
    EXPECT_EQ(r.ToText(), QStringLiteral("YNN@etAlbum@"));
    // The second line stays while it shows a track number or a rating.
    EXPECT_TRUE(r.SecondLineShown());
    r.ShowTrackNumber = false;
    // In YNN@etAlbum@ the second line has no fields and the rating is off, so the track number
    // alone was keeping it.
    EXPECT_FALSE(r.SecondLineShown());
}

TEST(TrackInfo, PlayRecordTurnsOnTheTogglesOfItsDigits) {
    // Back is the text after reading and writing again. Characters other than 0 to 6 are dropped,
    // a repeated digit counts once, and the result is in ascending order, so "x9a1-1" becomes "1".
    struct Case {
        const char* Text;
        const char* Back;
    } cases[] = {{"0123456", "0123456"}, {"36", "36"}, {"", ""}, {"x9a1-1", "1"}, {"6543210", "0123456"}};
    for (const Case& c : cases)
        EXPECT_EQ(TTrackInfoSelection::FromText(QString::fromUtf8(c.Text)).ToText(),
                  QString::fromUtf8(c.Back))
            << c.Text;
    const TTrackInfoSelection s = TTrackInfoSelection::FromText(QStringLiteral("36"));
    for (int i = 0; i < kTrackInfoFields; ++i)
        EXPECT_EQ(s.On[size_t(i)], i == etiTitle || i == etiPerformers) << i;
}

TEST(TrackInfo, CompositionIsCutByTheComposerAndPerformerToggles) {
    // The comma ends the composer and the semicolon begins the performers. Each toggle that is on
    // removes its part, since that value then has a line of its own.
    const QString full = QStringLiteral("Bach, Mass in B minor; Herreweghe");
    // Only the comma itself goes with the composer; the space after it stays in front of the rest.
    EXPECT_EQ(CutComposition(full, true, true), QStringLiteral(" Mass in B minor"));
    EXPECT_EQ(CutComposition(full, false, true), QStringLiteral("Bach, Mass in B minor"));
    EXPECT_EQ(CutComposition(full, true, false), QStringLiteral(" Mass in B minor; Herreweghe"));
    EXPECT_EQ(CutComposition(full, false, false), full);
    // Without a comma there is no composer to remove, so the whole text is kept.
    EXPECT_EQ(CutComposition(QStringLiteral("Requiem"), true, false), QStringLiteral("Requiem"));
}

TEST(TrackInfo, LabelHasOneLinePerToggleAndEscapesTheValues) {
    quorvel::SetLanguage(1);
    TTrack t;
    t.Title = QStringLiteral("Kyrie <1>");
    t.TrackNumber = 3;
    t.Composer = QStringLiteral("Mozart");
    t.Composition = QStringLiteral("Mozart, Requiem; Karajan");
    t.Interpreters = QStringLiteral("Karajan & Berliner");
    t.Samplerate = 44100;
    // Composer and performers are both on, so the composition is cut to " Requiem". The performers
    // are split at the & into separate lines, while the angle brackets in the title are escaped.
    TTrackInfoSelection s = TTrackInfoSelection::FromText(QStringLiteral("3456"));
    EXPECT_EQ(TrackInfoHtml(t, s), QStringLiteral("Title: <BR><I><B>(Tr.3)  </I>Kyrie &lt;1&gt; </B><BR>"
                                                  "Composition: <BR><B> Requiem</B><BR>"
                                                  "Composer: <BR><B>Mozart</B><BR>"
                                                  "Performers: <B><p>Karajan<BR>Berliner</p></B>"));
    s = TTrackInfoSelection::FromText(QStringLiteral("0"));
    EXPECT_EQ(TrackInfoHtml(t, s), QStringLiteral("Sample rate: <BR><B>44100</B><BR>"));
    quorvel::SetLanguage(2);
    EXPECT_EQ(TrackInfoHtml(t, s), QStringLiteral("Échantillonnage: <BR><B>44100</B><BR>"));
    quorvel::SetLanguage(1);

    // The summary, unlike the label, keeps the composition whole and the performers on one line,
    // so here the & has to be escaped.
    EXPECT_EQ(SummaryHtml(t, true), QStringLiteral("<B>Mozart </B>Mozart, Requiem; Karajan<br><I>(Tr.3)  </I>"
                                                   "Kyrie &lt;1&gt; <B>Karajan &amp; Berliner</B>"));
    t.Artist = QStringLiteral("Karajan");
    t.Album = QStringLiteral("Requiem");
    // With false, artist and album take the place of composer and composition. This is plain text,
    // so nothing is escaped, and the last > belongs to the title.
    EXPECT_EQ(MiniPlayerText(t, false), QStringLiteral("Karajan>Requiem>Kyrie <1>"));
}

TEST(QueueTexts, DurationVolumeAndTrackColumn) {
    quorvel::SetLanguage(1);
    // Units with a value of zero are left out: two days and 5000 ms give "2 days 5 seconds", with
    // no hours or minutes. An empty queue and a negative length have texts of their own.
    struct Case {
        qint64 Ms;
        const char* Text;
    } cases[] = {{0, "Empty"},
                 {1000, "1 second"},
                 {61000, "1 minute 1 second"},
                 {3600000 + 120000, "1 hour 2 minutes"},
                 {2 * 86400000LL + 5000, "2 days 5 seconds"},
                 {-1, "Cannot Compute"}};
    for (const Case& c : cases)
        EXPECT_EQ(QueueDurationText(c.Ms), QString::fromUtf8(c.Text)) << c.Ms;
    quorvel::SetLanguage(2);
    EXPECT_EQ(QueueDurationText(86400000LL + 3600000 * 3), QStringLiteral("1 jour 3 heures"));
    EXPECT_EQ(QueueDurationText(0), QStringLiteral("Vide"));
    quorvel::SetLanguage(1);

    EXPECT_EQ(TPlayerToolBar::VolumeHint(0), QStringLiteral("0.0%"));
    // The volume runs from 0 to 200 in steps of half a percent, so 25 reads as 12.5%.
    EXPECT_EQ(TPlayerToolBar::VolumeHint(25), QStringLiteral("12.5%"));
    EXPECT_EQ(TPlayerToolBar::VolumeHint(200), QStringLiteral("100.0%"));

    EXPECT_EQ(TPlayerPanel::TrackColumnWidth(8, 1), 28);
    EXPECT_EQ(TPlayerPanel::TrackColumnWidth(10, 1), 32);
    EXPECT_EQ(TPlayerPanel::TrackColumnWidth(72, 1), 265);
    // With 1 as the second argument the width grows with the font size, from 28 at 8 to 265 at 72;
    // the 77 given here comes back unchanged.
    EXPECT_EQ(TPlayerPanel::TrackColumnWidth(13, 77), 77);
}

// A table of n rows in manual order (IPosition 1..n); the titles in the shown order.
TPlayerTable table(int fRows) {
    TPlayerTable t;
    for (int i = 1; i <= fRows; ++i) {
        TPlayerRow& r = t.Append();
        r.IPosition = i;
        // The values fall as i grows, so the random order is known beforehand: it is the exact
        // reverse of the manual one.
        r.RandomNdx = 1000 - i;
        r.Title = QString::number(i);
    }
    return t;
}

// Titles equal record numbers in these tables, so the result can be read as the order of the
// records.
QString shown(const TPlayerTable& fTable) {
    QStringList titles;
    for (int recNo : fTable.Order())
        titles << fTable.Find(recNo)->Title;
    return titles.join(QLatin1Char(' '));
}

TEST(QueueReorder, DraggedRowsLandBesideTheTargetRow) {
    // Dragged and Target are record numbers, not rows. For {2, 5} onto 7, taking the two out
    // leaves 1 3 4 6 7 8, and since the target lies below them they go in after 7.
    struct Case {
        QList<int> Dragged;
        int Target;
        bool Moved;
        const char* After;
    } cases[] = {
        {{5, 6, 7}, 2, true, "1 5 6 7 2 3 4 8"}, // up: before the target
        {{2, 3}, 6, true, "1 4 5 6 2 3 7 8"},    // down: after the target
        {{1}, 8, true, "2 3 4 5 6 7 8 1"},
        {{2, 5}, 7, true, "1 3 4 6 7 2 5 8"},  // rows with a gap stay together, in order
        {{3, 4}, 4, false, "1 2 3 4 5 6 7 8"}, // onto a dragged row: refused
        {{3}, 99, false, "1 2 3 4 5 6 7 8"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh table, so no move builds on an earlier one. A refused move must
        // leave the order as it was, also for the unknown target 99.
        TPlayerTable t = table(8);
        EXPECT_EQ(MoveQueueRows(t, c.Dragged, c.Target), c.Moved) << c.After;
        EXPECT_EQ(shown(t), QString::fromUtf8(c.After));
    }
}

TEST(QueueReorder, ARandomOrderIsEditedAndKept) {
    TPlayerTable t = table(4);
    ASSERT_TRUE(t.SetIndexName(QStringLiteral("NDXRandom")));
    ASSERT_EQ(shown(t), QStringLiteral("4 3 2 1"));
    ASSERT_TRUE(MoveQueueRows(t, {1}, 4)); // RecNo 1 ("1", last) onto RecNo 4 (first)
    // Moving a row must not switch the table back to manual order; the new place is kept within
    // the random index.
    EXPECT_EQ(t.IndexName(), QStringLiteral("NDXRandom"));
    EXPECT_EQ(shown(t), QStringLiteral("1 4 3 2"));
    // The manual order was not touched.
    ASSERT_TRUE(t.SetIndexName(QStringLiteral("NDXIposition")));
    EXPECT_EQ(shown(t), QStringLiteral("1 2 3 4"));
}

} // namespace
