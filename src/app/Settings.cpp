/*
 * Loads and stores the program's settings through a virtual chain in which each derived class
 * handles its own keys after calling its base. Reading opens the file in a TXMLIO and runs
 * ReadKeys(); writing loads the file afresh, runs WriteKeys(), saves, and then runs AfterWrite().
 * That last step covers what the TXMLIO pass leaves out: the flavors block, put straight into the
 * saved file, and one flag in CustomLabels.ini. The typed read helpers leave a field alone when
 * its key gives nothing usable, so the member initialisers act as defaults on a first read.
 */
#include "Settings.h"

#include "AppFolders.h"
#include "IniFile.h"

#include <QFileInfo>

#include <cstdlib>

TXMLSettings::TXMLSettings(const QString& fAppName)
    : oAppName(fAppName), oFileName(quorvel::SettingsFileName(fAppName)) {}

bool TXMLSettings::ReadXml() {
    TXMLIO xml(oAppName);
    if (!xml.SetFilename(oFileName))
        return false;
    ReadKeys(xml);
    return true;
}

bool TXMLSettings::WriteXML() {
    TXMLIO xml(oAppName);
    if (!xml.SetFilename(oFileName))
        return false;
    WriteKeys(xml);
    if (!xml.SaveFile())
        return false;
    // Must follow SaveFile(): an override changes the same file by name, and saving the document
    // loaded earlier would then overwrite that change.
    AfterWrite();
    return true;
}

void TXMLSettings::ReadKeys(TXMLIO&) {}
void TXMLSettings::WriteKeys(TXMLIO&) {}

// Looks only at the first letter, in either case: "yes" gives true, "n" gives false, while "1" or
// an empty text leaves fValue as it was.
void TXMLSettings::ReadBool(const TXMLIO& fXml, const QString& fPath, bool& fValue) {
    const QString v = fXml.CoreGetValue(fPath).trimmed();
    if (v.isEmpty())
        return;
    const QChar c = v.at(0).toUpper();
    if (c == QLatin1Char('Y'))
        fValue = true;
    else if (c == QLatin1Char('N'))
        fValue = false;
}

// The whole trimmed text must be a number that fits an int; "12px" or an empty text keeps the old
// value.
void TXMLSettings::ReadInt(const TXMLIO& fXml, const QString& fPath, int& fValue) {
    bool ok = false;
    const int v = fXml.CoreGetValue(fPath).trimmed().toInt(&ok);
    if (ok)
        fValue = v;
}

// A key that exists but is empty does overwrite fValue, so callers that need a non-empty text
// check for it afterwards.
void TXMLSettings::ReadText(const TXMLIO& fXml, const QString& fPath, QString& fValue) {
    bool exists = false;
    const QString v = fXml.CoreGetValue2(fPath, exists);
    if (exists)
        fValue = v;
}

// ---------------------------------------------------------------- root level

TQuorvelSettingsRoot::TQuorvelSettingsRoot(const QString& fAppName) : TXMLSettings(fAppName) {}

// Derived from oFileName at each call, so it follows SetFileName().
QString TQuorvelSettingsRoot::CustomLabelsFileName() const {
    return QFileInfo(oFileName).absolutePath() + QStringLiteral("/CustomLabels.ini");
}

// Takes field i of a split list. A list that is too short and a field that is not a number both
// give the fallback, so "640;480" with index 2 returns it.
static int intPart(const QStringList& parts, int i, int fallback) {
    if (i >= parts.size())
        return fallback;
    bool ok = false;
    const int v = parts[i].trimmed().toInt(&ok);
    return ok ? v : fallback;
}

void TQuorvelSettingsRoot::ReadKeys(TXMLIO& fXml) {
    TXMLSettings::ReadKeys(fXml);
    ReadInt(fXml, QStringLiteral("lng"), DefLang);
    ReadBool(fXml, QStringLiteral("new"), FirstTime);
    // The order is height, width, left, top: "600;800;10;20" gives UsrH 600 and UsrW 800. An empty
    // text splits into one empty field, so all four become 0 instead of keeping their values.
    const QStringList scr = fXml.CoreGetValue(QStringLiteral("iosettings//scr")).split(QLatin1Char(';'));
    UsrH = intPart(scr, 0, 0);
    UsrW = intPart(scr, 1, 0);
    usrL = intPart(scr, 2, 0);
    UsrT = intPart(scr, 3, 0);
    ReadText(fXml, QStringLiteral("database//filename"), LastLib);
    TIniFile ini(CustomLabelsFileName());
    // If the file does not load, UseNoDataLabel keeps its present value; if it loads without the
    // key, the flag becomes true.
    if (ini.Load())
        UseNoDataLabel = ini.ReadBool(QStringLiteral("View"), QStringLiteral("UseNoDataLabel"), true);
}

void TQuorvelSettingsRoot::WriteKeys(TXMLIO& fXml) {
    TXMLSettings::WriteKeys(fXml);
    Update(fXml, QStringLiteral("lng"), QString::number(DefLang));
    Update(fXml, QStringLiteral("new"), BoolText(FirstTime));
    // Signs are dropped on writing, so a usrL of -8 is stored as 8. The field order must match the
    // indexes used in ReadKeys().
    Create(fXml, QStringLiteral("iosettings//scr"),
           QStringLiteral("%1;%2;%3;%4").arg(std::abs(UsrH)).arg(std::abs(UsrW)).arg(std::abs(usrL)).arg(std::abs(UsrT)));
    Update(fXml, QStringLiteral("database//filename"), LastLib);
}

void TQuorvelSettingsRoot::AfterWrite() {
    TXMLSettings::AfterWrite();
    TIniFile ini(CustomLabelsFileName());
    // The result is ignored because a missing file is normal here, and Save() refuses to replace
    // one that exists but failed to load. Loading first carries the file's other entries into the
    // rewrite.
    ini.Load();
    ini.WriteString(QStringLiteral("View"), QStringLiteral("UseNoDataLabel"),
                    UseNoDataLabel ? QStringLiteral("1") : QStringLiteral("0"));
    ini.Save();
}

// ---------------------------------------------------------------- middle level

TQuorvelSettings::TQuorvelSettings(const QString& fAppName) : TQuorvelSettingsRoot(fAppName) {}

void TQuorvelSettings::ReadKeys(TXMLIO& fXml) {
    TQuorvelSettingsRoot::ReadKeys(fXml);
    // Reading may happen more than once on the same object; without this reset the rows would be
    // appended again and an old hot index could survive.
    Flavors.clear();
    FlavorsHotIndex = -1;
    for (const QDomElement& row : fXml.Match(QStringLiteral("flavors//ROW"))) {
        Flavors.append(TXMLIO::DecodeSpecialChar(row.attribute(QStringLiteral("caption")), true));
        if (row.attribute(QStringLiteral("hot")) == QLatin1String("1"))
            FlavorsHotIndex = int(Flavors.size()) - 1; // the last hot row wins
    }
    ReadText(fXml, QStringLiteral("embedcover"), EmbedCoverMode);
    // Restores the default when the key is present but empty, a case in which ReadText() has
    // replaced the initial value.
    if (EmbedCoverMode.isEmpty())
        EmbedCoverMode = QStringLiteral("etquestion");
    ReadBool(fXml, QStringLiteral("messages//composet"), MSGCompoSetting);
    ReadBool(fXml, QStringLiteral("messages//dragdrop"), MSGShowDrag);
    ReadBool(fXml, QStringLiteral("messages//trksort"), MSGTrackSortOrder);
    ReadInt(fXml, QStringLiteral("edstab"), EDSTabNumber);
    const QStringList split = fXml.CoreGetValue(QStringLiteral("iosettings//split")).split(QLatin1Char(';'));
    // -1 stands for a position that is missing or unreadable, the same value the members start
    // with.
    SplitPosLeft = intPart(split, 0, -1);
    SplitPosRight = intPart(split, 1, -1);
    SplitTrackBox = intPart(split, 2, -1);
}

void TQuorvelSettings::WriteKeys(TXMLIO& fXml) {
    TQuorvelSettingsRoot::WriteKeys(fXml);
    // An empty mode is not written, so whatever the file holds for this key stays.
    if (!EmbedCoverMode.isEmpty())
        Update(fXml, QStringLiteral("embedcover"), EmbedCoverMode);
    Update(fXml, QStringLiteral("messages//composet"), BoolText(MSGCompoSetting));
    Update(fXml, QStringLiteral("messages//dragdrop"), BoolText(MSGShowDrag));
    Create(fXml, QStringLiteral("messages//trksort"), BoolText(MSGTrackSortOrder));
    Update(fXml, QStringLiteral("edstab"), QString::number(EDSTabNumber));
    Create(fXml, QStringLiteral("iosettings//split"),
           QStringLiteral("%1;%2;%3").arg(SplitPosLeft).arg(SplitPosRight).arg(SplitTrackBox));
}

// Mirrors the loop in ReadKeys(): captions are encoded with the same flag they are decoded with,
// and the hot row carries "1". With FlavorsHotIndex at -1 every row gets "0", which reads back as
// -1.
QStringList TQuorvelSettings::FlavorRows() const {
    QStringList rows;
    for (int i = 0; i < Flavors.size(); ++i)
        rows.append(TXMLIO::RowLine(QStringLiteral("caption"), TXMLIO::EncodeSpecialChar(Flavors[i], true),
                                    QStringLiteral("hot"), i == FlavorsHotIndex ? QStringLiteral("1") : QStringLiteral("0")));
    return rows;
}

void TQuorvelSettings::AfterWrite() {
    // Works on the file already saved by WriteXML(), not on its TXMLIO, which is why the flavors
    // do not appear in WriteKeys().
    TXMLIO::UpdateXML(oFileName, QStringLiteral("flavors"), FlavorRows());
    TQuorvelSettingsRoot::AfterWrite();
}

// ---------------------------------------------------------------- player level

TQuorvelSettingsPlayer::TQuorvelSettingsPlayer(const QString& fAppName) : TQuorvelSettings(fAppName) {}

void TQuorvelSettingsPlayer::ReadKeys(TXMLIO& fXml) {
    TQuorvelSettings::ReadKeys(fXml);
    ReadText(fXml, QStringLiteral("audio//output"), Output);
    // A blank output, even one of spaces only, falls back to "D".
    if (Output.trimmed().isEmpty())
        Output = QStringLiteral("D");
    ReadInt(fXml, QStringLiteral("audio//bufferms"), AudioBufferSizems);
    ReadInt(fXml, QStringLiteral("audio//vol"), Volume);
    ReadInt(fXml, QStringLiteral("iosettings//picwidth"), PictureWidth);
    ReadInt(fXml, QStringLiteral("iosettings//coverdim"), CoverSize);
    // Assigned outright rather than through ReadText(), so the previous value is not kept when the
    // key is absent.
    CoverSort = TXMLIO::DecodeSpecialChar(fXml.CoreGetValue(QStringLiteral("iosettings//coversort")), true);
    ReadInt(fXml, QStringLiteral("iosettings//fontsize"), FontSize);
    ReadInt(fXml, QStringLiteral("iosettings//loop"), LoopMode);
    ReadBool(fXml, QStringLiteral("iosettings//covers"), ShowCovers);
    SkinName = fXml.CoreGetValue(QStringLiteral("iosettings//skin"));
    if (SkinName.isEmpty())
        SkinName = QStringLiteral("QvSkin");
    const QString fixed = fXml.CoreGetValue(QStringLiteral("iosettings//panelfixed"));
    // The width is whatever follows the last semicolon, because the panel text may itself contain
    // semicolons: "a;b;420" gives panelfixed "a;b" and a width of 420.
    const qsizetype semi = fixed.lastIndexOf(QLatin1Char(';'));
    // Set before parsing, so a missing, non-numeric, zero or negative width ends as 380 and not as
    // the value from an earlier read.
    panelfixedWidth = 380;
    if (semi < 0) {
        // Without a semicolon the whole text is the panel list and there is no width to take.
        panelfixed = fixed;
    } else {
        panelfixed = fixed.left(semi);
        bool ok = false;
        const int w = fixed.mid(semi + 1).trimmed().toInt(&ok);
        if (ok && w > 0)
            panelfixedWidth = w;
    }
    ReadText(fXml, QStringLiteral("iosettings//panelorder"), panelorder);
    ReadText(fXml, QStringLiteral("iosettings//panelwidth"), panelwidth);
    ExternalPlayer = TXMLIO::DecodeSpecialChar(fXml.CoreGetValue(QStringLiteral("explay")), true);
    ReadBool(fXml, QStringLiteral("useexplay"), UseExternalPlayer);
    ReadBool(fXml, QStringLiteral("messages//indexlib"), MsgIndexLib);
    ReadBool(fXml, QStringLiteral("messages//stopediting"), MsgStopEditing);
    ReadBool(fXml, QStringLiteral("messages//stopplayer"), MsgStopPlayer);
    ReadBool(fXml, QStringLiteral("messages//modlib"), MsgShowRefreshLib);
    ReadBool(fXml, QStringLiteral("messages//askimport"), AskFirstImport);
}

void TQuorvelSettingsPlayer::WriteKeys(TXMLIO& fXml) {
    TQuorvelSettings::WriteKeys(fXml);
    Update(fXml, QStringLiteral("audio//output"), Output);
    Update(fXml, QStringLiteral("audio//bufferms"), QString::number(AudioBufferSizems));
    Update(fXml, QStringLiteral("audio//vol"), QString::number(Volume));
    Update(fXml, QStringLiteral("iosettings//picwidth"), QString::number(PictureWidth));
    Create(fXml, QStringLiteral("iosettings//coverdim"), QString::number(CoverSize));
    Create(fXml, QStringLiteral("iosettings//coversort"), TXMLIO::EncodeSpecialChar(CoverSort, true));
    Update(fXml, QStringLiteral("iosettings//fontsize"), QString::number(FontSize));
    Create(fXml, QStringLiteral("iosettings//loop"), QString::number(LoopMode));
    Update(fXml, QStringLiteral("iosettings//covers"), BoolText(ShowCovers));
    Create(fXml, QStringLiteral("iosettings//skin"), SkinName);
    // The width is always appended, even after an empty panel text, so that the split at the last
    // semicolon in ReadKeys() removes the width and not a panel entry. A width of 0 is stored as
    // 380.
    Update(fXml, QStringLiteral("iosettings//panelfixed"),
           panelfixed + QLatin1Char(';') + QString::number(panelfixedWidth == 0 ? 380 : panelfixedWidth));
    Update(fXml, QStringLiteral("iosettings//panelorder"), panelorder);
    Update(fXml, QStringLiteral("iosettings//panelwidth"), panelwidth);
    // Encoded with the same flag ReadKeys() passes when decoding; change both together.
    Create(fXml, QStringLiteral("explay"), TXMLIO::EncodeSpecialChar(ExternalPlayer, true));
    Create(fXml, QStringLiteral("useexplay"), BoolText(UseExternalPlayer));
    Update(fXml, QStringLiteral("messages//indexlib"), BoolText(MsgIndexLib));
    Update(fXml, QStringLiteral("messages//stopediting"), BoolText(MsgStopEditing));
    Update(fXml, QStringLiteral("messages//stopplayer"), BoolText(MsgStopPlayer));
    Create(fXml, QStringLiteral("messages//modlib"), BoolText(MsgShowRefreshLib));
    Create(fXml, QStringLiteral("messages//askimport"), BoolText(AskFirstImport));
}
