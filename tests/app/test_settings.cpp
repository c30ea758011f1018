/*
 * Checks that settings, favourites, flavors and custom labels survive a trip through their files,
 * and that files which cannot be read are left alone. Each test creates a TTestHome first, because
 * the file names are worked out from the environment it sets. The usual path is to write a file,
 * load it into one object, change and save it, then load it into a second object, so that the
 * compared values come from the disk and not from memory. Several tests also compare the raw text,
 * to catch changes that the readers would hide.
 */
#include "AppFolders.h"
#include "Favorites.h"
#include "Flavors.h"
#include "IniFile.h"
#include "Settings.h"
#include "TestEnv.h"
#include "XMLClassic.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// A file that cannot be opened gives an empty string, just as an empty file does.
QString readAll(const QString& f) {
    QFile file(f);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}
// Creates the parent folders first, since the temporary home starts without them; old content is
// replaced.
void writeAll(const QString& f, const QString& text) {
    QDir().mkpath(QFileInfo(f).absolutePath());
    QFile file(f);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}
const QString kApp = QStringLiteral("QuorvelLite");
} // namespace

TEST(Settings, MissingFileKeepsDefaultsAndWritesNothing) {
    TTestHome home;
    // The defaults have to be in place without a successful read, as ReadXml() fails here.
    TQuorvelSettingsPlayer s(kApp);
    EXPECT_FALSE(s.ReadXml());
    EXPECT_EQ(s.DefLang, 1);
    EXPECT_EQ(s.Output, QStringLiteral("D"));
    EXPECT_EQ(s.AudioBufferSizems, 1000);
    EXPECT_EQ(s.SkinName, QStringLiteral("QvSkin"));
    EXPECT_EQ(s.panelfixedWidth, 380);
    EXPECT_EQ(s.SplitPosLeft, -1);
    EXPECT_EQ(s.FlavorsHotIndex, -1);
    // A changed value makes the save worth refusing: without a file to update, WriteXML() must
    // fail and create none.
    s.Volume = 150;
    EXPECT_FALSE(s.WriteXML());
    EXPECT_FALSE(QFile::exists(s.FileName()));
}

TEST(Settings, UnparsableFileIsNeverOverwritten) {
    TTestHome home;
    TQuorvelSettingsPlayer s(kApp);
    // The last tag lacks its closing bracket, so the text is no well-formed XML. The failed read
    // has to block the later save, or the user's damaged but perhaps repairable file would be
    // replaced by defaults.
    const QString broken = QStringLiteral("<root><audio><vol>12</vol></audio"); // cut short
    writeAll(s.FileName(), broken);
    EXPECT_FALSE(s.ReadXml());
    EXPECT_FALSE(s.WriteXML());
    EXPECT_EQ(readAll(s.FileName()), broken);
}

TEST(Settings, InitialFileRoundTripsEveryUpdateOnlyKey) {
    TTestHome home;
    TQuorvelSettingsPlayer s(kApp);
    // Update-only keys are stored only where their element exists already, so the round trip has
    // to start from the full initial file.
    ASSERT_TRUE(TXMLClassic::WriteTaggerInitializationXMLFile(s.FileName()));
    ASSERT_TRUE(s.ReadXml());
    s.DefLang = 2;
    s.Output = QStringLiteral("W");
    s.AudioBufferSizems = 500;
    s.Volume = 120;
    s.PictureWidth = 200;
    s.FontSize = 11;
    s.ShowCovers = true;
    s.panelfixed = QStringLiteral("ALBUMS");
    s.panelfixedWidth = 0; // written as 380
    s.panelorder = QStringLiteral("1;2;3");
    s.panelwidth = QStringLiteral("100;200");
    s.LastLib = QStringLiteral("/music/Lib.fdb");
    s.EmbedCoverMode = QStringLiteral("etallways");
    s.MsgStopPlayer = false;
    s.EDSTabNumber = 5;
    s.UsrH = 600;
    s.UsrW = 800;
    s.usrL = -120; // written as its absolute value
    s.UsrT = 10;
    s.LoopMode = 2;
    // Quotes, an ampersand and a CR LF in one value. XML parsers turn a raw CR LF into a single
    // LF, so the value comes back equal only if the writer escapes the line break.
    s.ExternalPlayer = QStringLiteral("vlc \"%s\" & more\r\nline");
    s.Flavors = {QStringLiteral("Classical & Jazz"), QStringLiteral("Baroque")};
    s.FlavorsHotIndex = 0;
    s.UseNoDataLabel = false;
    ASSERT_TRUE(s.WriteXML());

    // A fresh object, so a value that was never written shows up as its default.
    TQuorvelSettingsPlayer r(kApp);
    ASSERT_TRUE(r.ReadXml());
    EXPECT_EQ(r.DefLang, 2);
    EXPECT_EQ(r.Output, QStringLiteral("W"));
    EXPECT_EQ(r.AudioBufferSizems, 500);
    EXPECT_EQ(r.Volume, 120);
    EXPECT_EQ(r.PictureWidth, 200);
    EXPECT_EQ(r.FontSize, 11);
    EXPECT_TRUE(r.ShowCovers);
    EXPECT_EQ(r.panelfixed, QStringLiteral("ALBUMS"));
    EXPECT_EQ(r.panelfixedWidth, 380);
    EXPECT_EQ(r.panelorder, QStringLiteral("1;2;3"));
    EXPECT_EQ(r.panelwidth, QStringLiteral("100;200"));
    EXPECT_EQ(r.LastLib, QStringLiteral("/music/Lib.fdb"));
    EXPECT_EQ(r.EmbedCoverMode, QStringLiteral("etallways"));
    EXPECT_FALSE(r.MsgStopPlayer);
    EXPECT_EQ(r.EDSTabNumber, 5);
    EXPECT_EQ(r.usrL, 120);
    EXPECT_EQ(r.UsrW, 800);
    EXPECT_EQ(r.LoopMode, 2);
    EXPECT_EQ(r.ExternalPlayer, s.ExternalPlayer);
    EXPECT_EQ(r.Flavors, s.Flavors); // an '&' in a caption leaves a readable file
    EXPECT_EQ(r.FlavorsHotIndex, 0);
    EXPECT_FALSE(r.UseNoDataLabel);
    // This element came with the initial file and is set by no line above; the save must carry it
    // along.
    EXPECT_TRUE(readAll(s.FileName()).contains(QStringLiteral("<user>SYSDBA</user>")));
}

TEST(Settings, UpdateOnlyKeysAbsentFromTheFileAreNotCreated) {
    TTestHome home;
    TQuorvelSettingsPlayer s(kApp);
    // The file has iosettings but neither audio nor messages, which separates the three cases
    // below: update only, created, and created only below an existing parent.
    writeAll(s.FileName(), QStringLiteral("<root><iosettings/></root>"));
    ASSERT_TRUE(s.ReadXml());
    s.Volume = 99;       // audio//vol: update only
    s.CoverSize = 256;   // iosettings//coverdim: created
    s.LoopMode = 3;      // iosettings//loop: created
    s.MsgShowRefreshLib = false; // messages//modlib: created, but its parent is missing
    ASSERT_TRUE(s.WriteXML());
    TQuorvelSettingsPlayer r(kApp);
    ASSERT_TRUE(r.ReadXml());
    // The 99 was dropped without an error, although WriteXML() returned true; the reader shows the
    // default.
    EXPECT_EQ(r.Volume, 0);
    EXPECT_EQ(r.CoverSize, 256);
    EXPECT_EQ(r.LoopMode, 3);
    // The false set above was lost with the missing parent, so the default true returns.
    EXPECT_TRUE(r.MsgShowRefreshLib);
}

TEST(Settings, UnreadableValuesKeepDefaults) {
    TTestHome home;
    TQuorvelSettingsPlayer s(kApp);
    // Each value is broken in its own way: words for numbers, empty elements, and lists with bad
    // or missing parts. The file itself is well-formed, so ReadXml() succeeds and each value falls
    // back alone.
    writeAll(s.FileName(), QStringLiteral(
        "<root><lng>two</lng><new>maybe</new><audio><bufferms>x</bufferms><output/></audio>"
        "<iosettings><scr>1;a;3</scr><split>5;;x</split><covers>yes</covers><skin></skin>"
        "<panelfixed>COMPOSERS</panelfixed></iosettings>"
        "<flavors><ROW caption=\"A\" hot=\"1\"/><ROW caption=\"B\" hot=\"1\"/></flavors></root>"));
    ASSERT_TRUE(s.ReadXml());
    EXPECT_EQ(s.DefLang, 1);
    EXPECT_TRUE(s.FirstTime);
    EXPECT_EQ(s.AudioBufferSizems, 1000);
    EXPECT_EQ(s.Output, QStringLiteral("D"));
    // The list 1;a;3 is read by position: the bad middle part becomes 0 and does not shift the 3
    // after it.
    EXPECT_EQ(s.UsrH, 1);
    EXPECT_EQ(s.UsrW, 0);
    EXPECT_EQ(s.usrL, 3);
    // In 5;;x the empty and the unreadable part both give -1, the default of a split position,
    // where the window list above gives 0.
    EXPECT_EQ(s.SplitPosLeft, 5);
    EXPECT_EQ(s.SplitPosRight, -1);
    EXPECT_EQ(s.SplitTrackBox, -1);
    EXPECT_TRUE(s.ShowCovers); // only the first letter counts
    EXPECT_EQ(s.SkinName, QStringLiteral("QvSkin"));
    EXPECT_EQ(s.panelfixed, QStringLiteral("COMPOSERS"));
    // The panel name was readable but no width was given, so the width keeps its default.
    EXPECT_EQ(s.panelfixedWidth, 380);
    // Rows A and B are both marked hot; B, at index 1, wins.
    EXPECT_EQ(s.FlavorsHotIndex, 1); // the settings object takes the last hot row

    TFlavors fl;
    fl.LoadFromSettings({QStringLiteral("A"), QStringLiteral("B")}, 1);
    EXPECT_EQ(fl.GetHotIndex(), 1);
}

TEST(XMLClassic, ScanFoldersAndExtensions) {
    TTestHome home;
    const QString f = quorvel::SettingsFileName(kApp);
    ASSERT_TRUE(TXMLClassic::WriteTaggerInitializationXMLFile(f));
    TXMLClassic x(kApp);
    ASSERT_TRUE(x.LoadFile());
    EXPECT_EQ(x.GetApplicationSupportedAudioFormats().size(), 8);
    // Mixed case on purpose: the reader lowers AIF to aif and adds its twin aiff, so two entries
    // become three.
    x.CoreSetValue(QStringLiteral("iosettings//libscan//ext"), QStringLiteral("flac;AIF"));
    EXPECT_EQ(x.GetUserAudioFormats(), (QStringList{QStringLiteral("flac"), QStringLiteral("aif"), QStringLiteral("aiff")}));
    ASSERT_TRUE(TXMLClassic::WriteScanPathsToXML(kApp, {QStringLiteral("/m/a"), QStringLiteral("/m/Dvořák")}, true));
    // Loaded anew, so the paths are those WriteScanPathsToXML() put in the file, not anything x
    // still holds.
    TXMLClassic y(kApp);
    ASSERT_TRUE(y.LoadFile());
    QString raw;
    EXPECT_EQ(y.GetUserScanPaths(&raw), (QStringList{QStringLiteral("/m/a"), QStringLiteral("/m/Dvořák")}));
    // The raw text joins the folders with a bar; the accented name shows that the encoding
    // survives both ways.
    EXPECT_EQ(raw, QStringLiteral("/m/a|/m/Dvořák"));
    EXPECT_EQ(y.GetUserAudioFormats().size(), 9);
}

TEST(Favorites, ListGetsTheDefaultEntryOnlyWhenEmpty) {
    TTestHome home;
    const QString f = quorvel::SettingsFileName(kApp);
    // No settings file exists yet, so the entry has nowhere to go and the call fails.
    Tfavorites none(kApp);
    EXPECT_FALSE(none.EnsureEntry(QStringLiteral("Quorvel Library"), QStringLiteral("/x.fdb"))); // no file

    ASSERT_TRUE(TXMLClassic::WriteTaggerInitializationXMLFile(f));
    Tfavorites fav(kApp);
    ASSERT_TRUE(fav.EnsureEntry(QStringLiteral("Quorvel Library"), QStringLiteral("/m/QUORVELMIXED.FDB")));
    Tfavorites again(kApp);
    // Returns true although nothing is added: the list already has an entry, and the call only
    // promises that there is one.
    ASSERT_TRUE(again.EnsureEntry(QStringLiteral("Other"), QStringLiteral("/other.fdb")));
    EXPECT_EQ(again.Names, QStringList{QStringLiteral("Quorvel Library")});

    // The reader has two things to undo: %26 stands for an ampersand in the name, and #MYMUSIC# is
    // replaced by the music folder with no separator added before Lib.fdb.
    writeAll(f, QStringLiteral("<root><favorites>\r\n<ROW name=\"Mine %26 yours\" path=\"#MYMUSIC#Lib.fdb\"/>\r\n</favorites></root>"));
    Tfavorites music(kApp);
    ASSERT_TRUE(music.Load());
    EXPECT_EQ(music.Names.first(), QStringLiteral("Mine & yours"));
    EXPECT_EQ(music.Paths.first(), quorvel::MusicFolder() + QStringLiteral("Lib.fdb"));
}

TEST(Flavors, RegistrationAndHotFlavor) {
    TTestHome home;
    const QString settings = quorvel::SettingsFileName(kApp);
    ASSERT_TRUE(TXMLClassic::WriteTaggerInitializationXMLFile(settings));
    const QString folder = quorvel::DataFolder(kApp) + QStringLiteral("Flavors/");
    QDir().mkpath(folder);
    // Three files but two flavors: the scan below cuts PickData.xml from the names and leaves the
    // template out.
    for (const char* name : {"TemplatePickData.xml", "BaroquePickData.xml", "Jazz & BluesPickData.xml"})
        writeAll(folder + QString::fromUtf8(name), QStringLiteral("<root/>"));

    TFlavors fl;
    fl.SetSubFolder(folder);
    QStringList all;
    fl.ScanAllFlavors(all);
    EXPECT_EQ(all, (QStringList{QStringLiteral("Baroque"), QStringLiteral("Jazz & Blues")}));
    EXPECT_TRUE(fl.RegisterFlavor(settings, QStringLiteral("Jazz & Blues")));
    // There is no MissingPickData.xml in the folder, so the flavor is refused.
    EXPECT_FALSE(fl.RegisterFlavor(settings, QStringLiteral("Missing")));
    EXPECT_TRUE(fl.RegisterFlavor(settings, QStringLiteral("Baroque")));
    // The match ignores case, and the hot flavor is then reported in its registered spelling.
    EXPECT_TRUE(fl.ChangeSelected(QStringLiteral("baroque")));
    EXPECT_EQ(fl.GetHotFlavor(), QStringLiteral("Baroque"));
    EXPECT_TRUE(fl.UnRegisterFlavor(settings, QStringLiteral("Baroque")));
    EXPECT_EQ(fl.GetHotFlavor(), QStringLiteral("Jazz & Blues")); // the first remaining becomes hot
    EXPECT_TRUE(fl.CreateEmptyFlavorFileFromTemplate(QStringLiteral("New")));
    EXPECT_EQ(readAll(folder + QStringLiteral("NewPickData.xml")), QStringLiteral("<root/>"));
    // A template that cannot be copied leaves the old data file as it was.
    writeAll(folder + QStringLiteral("NewPickData.xml"), QStringLiteral("<root><kept/></root>"));
    QFile::remove(folder + QStringLiteral("TemplatePickData.xml"));
    // A folder in the template's place exists by name but cannot be copied as a file. The copy
    // must fail before the old data file is given up.
    QDir().mkpath(folder + QStringLiteral("TemplatePickData.xml"));
    EXPECT_FALSE(fl.CreateEmptyFlavorFileFromTemplate(QStringLiteral("New")));
    EXPECT_EQ(readAll(folder + QStringLiteral("NewPickData.xml")), QStringLiteral("<root><kept/></root>"));

    // The rewritten block leaves a readable settings file with the caption intact.
    TQuorvelSettings s(kApp);
    ASSERT_TRUE(s.ReadXml());
    EXPECT_EQ(s.Flavors, QStringList{QStringLiteral("Jazz & Blues")});
    // Jazz & Blues is the only flavor left, so the hot index is 0.
    EXPECT_EQ(s.FlavorsHotIndex, 0);
}

TEST(IniFile, KeepsPathSectionsAndUnicode) {
    TTestHome home;
    const QString f = home.Path() + QStringLiteral("/CustomLabels.ini");
    TIniFile ini(f);
    // The section name is a whole path with slashes and a dot, which must not be split into nested
    // groups.
    ini.WriteString(QStringLiteral("/home/u/Music/QUORVELMIXED.FDB"), QStringLiteral("etcust1"), QStringLiteral("Soliste é"));
    ini.WriteBool(QStringLiteral("View"), QStringLiteral("UseNoDataLabel"), false);
    ASSERT_TRUE(ini.Save());
    TIniFile r(f);
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(r.ReadString(QStringLiteral("/home/u/Music/QUORVELMIXED.FDB"), QStringLiteral("etcust1")),
              QStringLiteral("Soliste é"));
    // The default passed is the opposite of the stored value, so a reader that missed the key
    // would return true and fail here.
    EXPECT_FALSE(r.ReadBool(QStringLiteral("View"), QStringLiteral("UseNoDataLabel"), true));
    EXPECT_TRUE(r.ReadBool(QStringLiteral("View"), QStringLiteral("Missing"), true));
}

// CustomLabels.ini belongs to the user as much as to the program: a settings
// save rewrites it only when a value changed, keeps comments and lines it does
// not understand, and never writes over a file it could not read.
TEST(IniFile, SettingsSaveKeepsWhatItDoesNotUnderstand) {
    TTestHome home;
    TQuorvelSettingsPlayer s(kApp);
    ASSERT_TRUE(TXMLClassic::WriteTaggerInitializationXMLFile(s.FileName()));
    const QString ini = s.CustomLabelsFileName();
    const QString text = QStringLiteral("; labels of my libraries\n"
                                        "[View]\n"
                                        "UseNoDataLabel=1\n"
                                        "# a note\n"
                                        "this line is not a key\n"
                                        "\n"
                                        "[/music/LIB.FDB]\n"
                                        "Custom1=Soloist\n");
    writeAll(ini, text);
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    // Sets the file's time three days back, so that any write shows as a newer time even when the
    // content is the same.
    auto age = [&] {
        QFile f(ini);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(old, QFileDevice::FileModificationTime);
    };
    age();
    ASSERT_TRUE(s.ReadXml());
    EXPECT_TRUE(s.UseNoDataLabel);
    ASSERT_TRUE(s.WriteXML());
    EXPECT_EQ(readAll(ini), text);
    EXPECT_EQ(QFileInfo(ini).lastModified(), old) << "unchanged content is not written";

    s.UseNoDataLabel = false;
    ASSERT_TRUE(s.WriteXML());
    // Comparing the whole text proves that the one digit changed while comments, the blank line
    // and the line without a key stayed in place.
    EXPECT_EQ(readAll(ini), QString(text).replace(QStringLiteral("UseNoDataLabel=1"),
                                                  QStringLiteral("UseNoDataLabel=0")));

    // A key added to a section goes after its keys, before its closing lines.
    TIniFile add(ini);
    ASSERT_TRUE(add.Load());
    add.WriteString(QStringLiteral("View"), QStringLiteral("New"), QStringLiteral("x"));
    ASSERT_TRUE(add.Save());
    EXPECT_TRUE(readAll(ini).contains(QStringLiteral("UseNoDataLabel=0\nNew=x\n# a note\n")));

    // Not UTF-8 (an old ANSI file): read as missing, never rewritten.
    const QByteArray ansi = "[View]\r\nUseNoDataLabel=1\r\n[Caf\xe9]\r\nCustom1=x\r\n";
    {
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write(ansi);
    }
    s.UseNoDataLabel = false;
    // The save of the settings still succeeds; the labels file is skipped and keeps its bytes.
    EXPECT_TRUE(s.WriteXML());
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ansi);
    TIniFile bad(ini);
    EXPECT_FALSE(bad.Load());
    EXPECT_TRUE(bad.LoadFailed());
    // Even with a new value to store, an object whose load failed must refuse to save, since it
    // would write only this key and lose the rest.
    bad.WriteString(QStringLiteral("View"), QStringLiteral("UseNoDataLabel"), QStringLiteral("0"));
    EXPECT_FALSE(bad.Save());
}
