// The tag edit and its undo over a real library: files of each format written,
// the title rows, full-text entries and lookups following in the same step; a
// write failing among several; undo of files changed since; the TAG=VALUE form
// of the command line.
#include "TagEdit.h"

#include "AudioFile.h"
#include "EditPicks.h"
#include "LibTestEnv.h"
#include "Tagger.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using libtest::MakeTrack;
using quorvel::library::TEditUndoLog;
using quorvel::library::TTagEdit;

namespace {

// Fixture for tag edits over a scanned library. Every test starts from four tracks in four
// formats, then drives TTagEdit: Read collects the shared values and fills oLog, Write changes the
// files and their rows, Undo puts back what the log holds. Results are checked on both sides, in
// the files through FileTag and in the database through RowOf, Composers, LinkedTo and Found.
// Googletest builds a new fixture for each test, so no log or row carries over.
class TagEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The music folder must stand in the settings before ScanFiles runs below.
        libtest::WriteSettings({M()});
        MakeTrack(M("a/1.flac"), {{etComposer, "Bach"}, {etAlbum, "Suites"}, {etTitle, "Prelude"},
                                  {etGenre, "Baroque"}, {etTrackNumber, "1"}});
        MakeTrack(M("a/2.mp3"), {{etComposer, "Bach"}, {etAlbum, "Suites"}, {etTitle, "Allemande"},
                                 {etGenre, "Baroque"}, {etTrackNumber, "2"}});
        MakeTrack(M("a/3.m4a"), {{etComposer, "Bach"}, {etAlbum, "Suites"}, {etTitle, "Courante"},
                                 {etTrackNumber, "3"}});
        // The one track by another composer: edits of the three Bach files can be checked against
        // a lookup entry that must stay.
        MakeTrack(M("a/4.wav"), {{etComposer, "Haydn"}, {etAlbum, "Quartets"}, {etTitle, "Allegro"}});
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-filled library.
        ASSERT_TRUE(E.Man->ScanFiles(true, true, false));
    }
    QString M(const QString& fRel = QString()) const {
        return fRel.isEmpty() ? E.Music() : E.Music() + QLatin1Char('/') + fRel;
    }
    // Reads the file itself, so a row that was updated without its file is noticed. A failed read
    // is recorded with EXPECT because ASSERT returns without a value and cannot be used in a
    // function returning a QString.
    QString FileTag(const QString& fPath, TEnumTags fTag) {
        TAudioDataRead r;
        EXPECT_TRUE(quorvel::GetTags(fPath, r, false)) << fPath.toStdString();
        return r.Tag(fTag);
    }
    // Both arguments go into the SQL text as they are, so a title with a single quote would break
    // the query. No matching row gives an empty string, the same as an empty column; with several
    // matches the first one counts.
    QString RowOf(const QString& fTitle, const char* fColumn) {
        return E.Strings(QStringLiteral("SELECT %1 FROM TITLES WHERE TITLE = '%2'").arg(fColumn, fTitle)).value(0);
    }
    // Leaves out key 0, so the expected lists need not mention that row. The result is sorted,
    // which the list comparisons rely on.
    QStringList Composers() {
        return E.Strings("SELECT COMPOSER FROM COMPOSERS WHERE NDX <> 0 ORDER BY COMPOSER");
    }
    // Titles whose composer key names fComposer in the lookup table.
    qint64 LinkedTo(const QString& fComposer) {
        // Goes through the key COMPOSERNDX and not through the text column that RowOf reads, so a
        // row whose text changed but whose key still points at the old entry is not counted.
        return E.Ints("SELECT COUNT(*) FROM TITLES T JOIN COMPOSERS C ON C.NDX = T.COMPOSERNDX WHERE C.COMPOSER = '" +
                      fComposer + "'")
            .value(0);
    }
    int Found(const QString& fText) { return E.Man->SetSearchParametersNew2(fText); }
    // The flag decides what Write touches, not the value: the other tags are just as empty in this
    // record, yet they stay in the files. An empty value with its flag raised therefore means
    // clearing the tag.
    TAudioDataWrite OneTag(TEnumTags fTag, const QString& fValue) {
        TAudioDataWrite w;
        w.blank();
        w.Tag(fTag) = fValue;
        w.ToModify[fTag] = true;
        return w;
    }

    // Declared first and so destroyed last, after the tagger and the log. The tests hand
    // E.Man.get() to TTagEdit as a raw pointer, which stays valid because the edit is a local of
    // the test body.
    libtest::TLibEnv E;
    TTagger oTagger;
    TEditUndoLog oLog;
};

} // namespace

TEST_F(TagEditTest, ManyFilesEditWritesOnlyTheFlaggedTagAndTheLibraryFollowsThenUndoPutsItBack) {
    const QStringList files{M("a/1.flac"), M("a/2.mp3"), M("a/3.m4a")};
    // A copy taken straight from the files, independent of the undo log, to compare with after the
    // undo.
    QList<TAudioDataRead> before(files.size());
    for (int i = 0; i < files.size(); ++i)
        ASSERT_TRUE(quorvel::GetTags(files[i], before[i], false));
    TTagEdit edit(oTagger, E.Man.get());
    TAudioDataWrite common;
    ASSERT_TRUE(edit.Read(files, common, oLog));
    EXPECT_EQ(common.Tag(etComposer), QStringLiteral("Bach"));
    // The three titles differ, so nothing is shared and the value is empty, while the composer is
    // the same in all three.
    EXPECT_EQ(common.Tag(etTitle), QString());
    // The log is filled by Read, before anything is written; without that step Undo would have no
    // old values to work from.
    EXPECT_EQ(oLog.Xml.count("<track>"), 3);

    const auto r = edit.Write(files, OneTag(etComposer, "Bach, Johann Sebastian"), oLog);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Written, files);
    // One key for each library title that was written; a file unknown to the library adds none.
    EXPECT_EQ(r.Keys.size(), 3);
    for (const QString& f : files) {
        EXPECT_EQ(FileTag(f, etComposer), QStringLiteral("Bach, Johann Sebastian")) << f.toStdString();
        EXPECT_EQ(FileTag(f, etAlbum), QStringLiteral("Suites")) << f.toStdString();
    }
    EXPECT_EQ(FileTag(M("a/2.mp3"), etTitle), QStringLiteral("Allemande"));
    // Rows, lookups (the old value is gone once unused) and the full-text index.
    EXPECT_EQ(RowOf("Courante", "COMPOSER"), QStringLiteral("Bach, Johann Sebastian"));
    EXPECT_EQ(Composers(), (QStringList{"Bach, Johann Sebastian", "Haydn"}));
    EXPECT_EQ(LinkedTo("Bach, Johann Sebastian"), 3);
    // A lower-case word from the middle of the new name finds the three edited titles. After the
    // undo the same search must find none, so old index entries may not linger.
    EXPECT_EQ(Found("sebastian"), 3);

    const auto u = edit.Undo(oLog);
    EXPECT_EQ(u.Restored, files);
    EXPECT_TRUE(u.Changed.Contains(etComposer));
    // Every tag of every file as it was before the edit.
    for (int i = 0; i < files.size(); ++i) {
        TAudioDataRead now;
        ASSERT_TRUE(quorvel::GetTags(files[i], now, false));
        EXPECT_EQ(now.TagValues, before[i].TagValues) << files[i].toStdString();
    }
    EXPECT_EQ(RowOf("Prelude", "COMPOSER"), QStringLiteral("Bach"));
    EXPECT_EQ(Composers(), (QStringList{"Bach", "Haydn"}));
    // The edit had removed the entry "Bach" as unused, so the undo has to create it again and
    // point the three rows at it.
    EXPECT_EQ(LinkedTo("Bach"), 3);
    EXPECT_EQ(Found("sebastian"), 0);
    // Once only.
    EXPECT_TRUE(oLog.IsEmpty());
    // The first undo emptied the log, so a second call has nothing to write.
    EXPECT_TRUE(edit.Undo(oLog).Restored.isEmpty());
}

TEST_F(TagEditTest, ARowsCoverKeyFollowsTheCoverAndOnlyTheCover) {
    QTemporaryDir pictures; // not a folder picture of the titles
    const QString png = pictures.path() + "/cover.png";
    QImage picture(60, 40, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it gives the picture a defined content.
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(png));
    const QStringList files{M("a/1.flac"), M("a/2.mp3")};
    TTagEdit edit(oTagger, E.Man.get());
    auto coverKey = [&](const QString& fTitle) { return RowOf(fTitle, "MD5").trimmed(); };
    // A title without a cover carries this text in place of a key.
    EXPECT_EQ(coverKey("Prelude"), QStringLiteral("N/A"));

    // The picture is passed by its path in etPictureFileName, with EmbedCover set besides the
    // tag's own flag.
    TAudioDataWrite embed = OneTag(etPictureFileName, png);
    embed.EmbedCover = true;
    ASSERT_TRUE(edit.Write(files, embed, oLog).Ok());
    const QString key = coverKey("Prelude");
    EXPECT_NE(key, QStringLiteral("N/A"));
    EXPECT_FALSE(key.isEmpty());
    // The same picture gives the same key in a FLAC and in an MP3 file.
    EXPECT_EQ(coverKey("Allemande"), key);
    EXPECT_EQ(coverKey("Courante"), QStringLiteral("N/A")) << "not edited";

    // Another tag: the cover stays in the files, its key in the rows.
    ASSERT_TRUE(edit.Write(files, OneTag(etComposer, "Bach, J. S."), oLog).Ok());
    EXPECT_EQ(coverKey("Prelude"), key);
    EXPECT_EQ(RowOf("Prelude", "COMPOSER"), QStringLiteral("Bach, J. S."));

    TAudioDataWrite remove = OneTag(etPictureFileName, QString());
    remove.IsCoverEmbedded = true;
    remove.RemoveCover = true;
    ASSERT_TRUE(edit.Write(files, remove, oLog).Ok());
    EXPECT_EQ(coverKey("Prelude"), QStringLiteral("N/A"));
    EXPECT_EQ(coverKey("Allemande"), QStringLiteral("N/A"));
}

TEST_F(TagEditTest, OneFileEditIsLoggedSoThatUndoRestoresIt) {
    TTagEdit edit(oTagger, E.Man.get());
    TAudioDataWrite rec;
    ASSERT_TRUE(edit.Read({M("a/4.wav")}, rec, oLog));
    EXPECT_EQ(rec.Tag(etTitle), QStringLiteral("Allegro"));
    // The copy carries every value of the file, but SetModify below limits the write to title and
    // genre.
    TAudioDataWrite w = rec;
    w.Tag(etTitle) = "Presto";
    w.Tag(etGenre) = "Classical";
    w.SetModify({etTitle, etGenre});
    ASSERT_TRUE(edit.Write({M("a/4.wav")}, w, oLog).Ok());
    EXPECT_EQ(E.AllTitles(), (QStringList{"Allemande", "Courante", "Prelude", "Presto"}));
    EXPECT_EQ(Found("presto"), 1);
    EXPECT_EQ(E.Strings("SELECT GENRE FROM GENRES WHERE GENRE = 'Classical'").size(), 1);

    const auto u = edit.Undo(oLog);
    EXPECT_EQ(u.Restored, QStringList{M("a/4.wav")});
    EXPECT_EQ(FileTag(M("a/4.wav"), etTitle), QStringLiteral("Allegro"));
    // The file had no genre before the edit, so the undo must remove the added tag, not just
    // restore changed ones.
    EXPECT_EQ(FileTag(M("a/4.wav"), etGenre), QString());
    EXPECT_EQ(E.AllTitles(), (QStringList{"Allegro", "Allemande", "Courante", "Prelude"}));
}

TEST_F(TagEditTest, AFileThatCannotBeWrittenIsReportedKeepsItsRowAndTheOthersCanStillBeUndone) {
    const QStringList files{M("a/1.flac"), M("a/2.mp3"), M("a/4.wav")};
    TTagEdit edit(oTagger, E.Man.get());
    TAudioDataWrite common;
    ASSERT_TRUE(edit.Read(files, common, oLog));
    // The file vanishes while the editor is open.
    const QByteArray kept = [&] {
        QFile f(M("a/2.mp3"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Removed only after Read, so the log already holds this file and Write is the step that meets
    // the gap.
    ASSERT_TRUE(QFile::remove(M("a/2.mp3")));
    const auto r = edit.Write(files, OneTag(etAlbum, "Cello"), oLog);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Failed, QStringList{M("a/2.mp3")});
    // The missing file is the second of three; the third is still written, so one failure does not
    // end the batch.
    EXPECT_EQ(r.Written, (QStringList{M("a/1.flac"), M("a/4.wav")}));
    EXPECT_EQ(RowOf("Allemande", "ALBUM"), QStringLiteral("Suites"));
    EXPECT_EQ(RowOf("Prelude", "ALBUM"), QStringLiteral("Cello"));
    EXPECT_EQ(RowOf("Allegro", "ALBUM"), QStringLiteral("Cello"));

    // The undo restores what was written and skips the file that is gone.
    const auto u = edit.Undo(oLog);
    EXPECT_EQ(u.Restored, (QStringList{M("a/1.flac"), M("a/4.wav")}));
    EXPECT_EQ(u.Skipped, QStringList{M("a/2.mp3")});
    // One album was written to all, yet each file gets its own back: Quartets here, Suites for the
    // FLAC file.
    EXPECT_EQ(RowOf("Allegro", "ALBUM"), QStringLiteral("Quartets"));
    EXPECT_EQ(FileTag(M("a/1.flac"), etAlbum), QStringLiteral("Suites"));
    ASSERT_TRUE(libtest::WriteFile(M("a/2.mp3"), kept));
}

TEST_F(TagEditTest, UndoAsksBeforeOverwritingAFileChangedSinceTheEdit) {
    const QStringList files{M("a/1.flac"), M("a/4.wav")};
    TTagEdit edit(oTagger, E.Man.get());
    TAudioDataWrite common;
    ASSERT_TRUE(edit.Read(files, common, oLog));
    ASSERT_TRUE(edit.Write(files, OneTag(etPublisher, "Label"), oLog).Ok());
    // Another program writes the FLAC file afterwards (a later time stamp).
    QThread::msleep(20);
    // Reads and rewrites the whole record without TTagEdit, so the publisher just written stays
    // and the log learns nothing of this change.
    TAudioDataRead other;
    ASSERT_TRUE(quorvel::GetTags(M("a/1.flac"), other, false));
    other.Tag(etComments) = "by another program";
    ASSERT_TRUE(quorvel::SetTags(M("a/1.flac"), other, false));

    // The log survives a save and a load (the command line keeps it in a file).
    const QString logFile = E.Folder() + "/undo.xml";
    ASSERT_TRUE(oLog.Save(logFile));
    TEditUndoLog loaded;
    ASSERT_TRUE(loaded.Load(logFile));
    // The write times must survive the round trip, since the undo below is given the loaded log
    // and not oLog.
    EXPECT_EQ(loaded.WrittenAt, oLog.WrittenAt);

    QStringList asked;
    // The callback is asked just for the file changed since the edit. Answering false leaves that
    // file as it is and lists it under Skipped; the untouched WAV file is restored without a
    // question.
    const auto u = edit.Undo(loaded, [&](const QString& fPath) {
        asked << fPath;
        return false;
    });
    EXPECT_EQ(asked, QStringList{M("a/1.flac")});
    EXPECT_EQ(u.Skipped, QStringList{M("a/1.flac")});
    EXPECT_EQ(u.Restored, QStringList{M("a/4.wav")});
    EXPECT_EQ(FileTag(M("a/1.flac"), etComments), QStringLiteral("by another program"));
    EXPECT_EQ(FileTag(M("a/1.flac"), etPublisher), QStringLiteral("Label"));
    EXPECT_EQ(FileTag(M("a/4.wav"), etPublisher), QString());
}

TEST_F(TagEditTest, AFileOutsideTheLibraryIsOnlyWritten) {
    // Created after the scan, so the library has no row for it.
    MakeTrack(E.Folder() + "/out.flac", {{etTitle, "Outside"}});
    TTagEdit edit(oTagger, E.Man.get());
    // Write works without a Read before it; the log is simply empty.
    const auto r = edit.Write({E.Folder() + "/out.flac"}, OneTag(etComposer, "Bach"), oLog);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.Keys.isEmpty());
    EXPECT_EQ(FileTag(E.Folder() + "/out.flac", etComposer), QStringLiteral("Bach"));
    EXPECT_EQ(E.AllTitles().size(), 4);
}

TEST_F(TagEditTest, AFileWithTwoRowsIsWrittenAndLeavesBothRowsAsTheyWere) {
    // Two rows for one file (left by an older program): neither is the
    // file's, and the other files of the edit still get theirs rewritten.
    E.Exec("INSERT INTO TITLES (FILENAME, FILEDIR, TITLE, COMPOSER) "
           "SELECT FILENAME, FILEDIR, TITLE, COMPOSER FROM TITLES WHERE TITLE = 'Allegro'");
    TTagEdit edit(oTagger, E.Man.get());
    const auto r = edit.Write({M("a/4.wav"), M("a/1.flac")}, OneTag(etComposer, "Mozart"), oLog);
    EXPECT_EQ(r.Written, (QStringList{M("a/4.wav"), M("a/1.flac")}));
    EXPECT_EQ(FileTag(M("a/4.wav"), etComposer), QStringLiteral("Mozart"));
    EXPECT_EQ(r.Keys.size(), 1);
    EXPECT_EQ(E.Strings("SELECT COMPOSER FROM TITLES WHERE TITLE = 'Allegro'"), (QStringList{"Haydn", "Haydn"}));
    EXPECT_EQ(RowOf("Prelude", "COMPOSER"), QStringLiteral("Mozart"));
}

TEST(TagAssignment, NamesAreTagIdentifiersWithOrWithoutEtInAnyCase) {
    // For a rejected text, Tag and Value are not looked at. The text is split at its first equals
    // sign, so "CUST2=x=y" gives the value "x=y", and "tech=" is accepted as an empty value.
    struct Case {
        QString Text;
        bool Ok;
        TEnumTags Tag;
        QString Value;
    } cases[] = {
        {"Composer=Bach", true, etComposer, "Bach"},
        {"etRating=4", true, etRating, "4"},
        {"CUST2=x=y", true, etcust2, "x=y"},
        {"tech=", true, ettech, ""},
        {"Conductor=Karajan", false, etTitle, ""},
        {"Composer", false, etTitle, ""},
    };
    for (const Case& c : cases) {
        TAudioDataWrite w;
        w.blank();
        QString why;
        EXPECT_EQ(quorvel::library::ParseTagAssignment(c.Text, w, &why), c.Ok) << c.Text.toStdString();
        if (c.Ok) {
            EXPECT_EQ(w.Tag(c.Tag), c.Value);
            // Exactly one flag may be raised, or the command line would change tags nobody named.
            EXPECT_EQ(w.Modify(), TSetEnumTags{c.Tag});
        } else {
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

TEST_F(TagEditTest, ACodeTheLibraryKnowsUnderAnotherNameIsFound) {
    MakeTrack(M("b/1.flac"), {{etTitle, "Coded"}, {etGenre, "(03.01) Classical>Baroque"}, {etEpoque, "(05) Baroque"}});
    // The second scan brings the coded genre and epoque into the library, where the lookups below
    // search for them.
    ASSERT_TRUE(E.Man->ScanFiles2(false));
    using quorvel::library::OtherNameOfCode;
    TDBObjectRoot* db = E.DB.get();
    // Same code, different text: the name the library already uses comes back. An identical name,
    // blanks around it aside, or an unknown code gives an empty string.
    EXPECT_EQ(OtherNameOfCode(db, etGenre, "(03.01) Baroque"), QStringLiteral("(03.01) Classical>Baroque"));
    EXPECT_EQ(OtherNameOfCode(db, etGenre, " (03.01) Classical>Baroque "), QString());
    EXPECT_EQ(OtherNameOfCode(db, etGenre, "(09.01) Jazz"), QString());
    EXPECT_EQ(OtherNameOfCode(db, etGenre, "Baroque"), QString()) << "no code, no check";
    // The code is looked up among the values of the given tag, here the epoques.
    EXPECT_EQ(OtherNameOfCode(db, etEpoque, "(05) Barock"), QStringLiteral("(05) Baroque"));
    EXPECT_EQ(quorvel::library::ValueCode("(03.01.02) A>B>C"), QStringLiteral("03.01.02"));
    // One digit is not taken as a code, unlike the two-digit groups of "(03.01.02)".
    EXPECT_EQ(quorvel::library::ValueCode("(3) A"), QString());
}
