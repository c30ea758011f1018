/*
 * Keeps the window layout of a library in row 0 of IOSETTINGS, turning a settings record into an
 * XML text and back. One table of paths drives both directions, so a value is written and read at
 * the same place. Saving fills a skeleton document and stores its text; loading starts from
 * defaults and overlays what the document gives. The grid layout travels separately as raw bytes
 * through a buffer that the caller fills before saving and reads after loading. The root path
 * helpers work through a temporary keeper on the same row.
 */
#include "IOKeeper.h"

#include "DBObjectRoot.h"
#include "LogDebug.h"
#include "XMLIO.h"

namespace {

// Ties a place in the document to a record member, so that LayoutDocument and ReadLayoutDocument
// can loop over the values. A new value needs an entry in the table below to be saved or loaded.
struct TLayoutPath {
    const char* Path;
    QString TColumnsSettingRec::*Field;
};

// The nine values of the layout document, in document order.
const TLayoutPath kLayoutPaths[] = {
    {"iosettings//panelorder", &TColumnsSettingRec::panelorder},
    {"iosettings//panelwidth", &TColumnsSettingRec::panelwidth},
    {"iosettings//picwidth", &TColumnsSettingRec::picwidth},
    {"iosettings//panelfixed", &TColumnsSettingRec::panelfixed},
    {"flavor", &TColumnsSettingRec::flavor},
    {"playrecord", &TColumnsSettingRec::playrecord},
    {"playingQ//class", &TColumnsSettingRec::LinesClassical},
    {"playingQ//classnot", &TColumnsSettingRec::LinesNonClassical},
    {"rpath", &TColumnsSettingRec::RootPath},
};

QString XmlDeclaration() {
    return TXMLIO::FileHeader(QStringLiteral("utf-8"));
}

// The queue lines are left out because their defaults are never empty and would make each record
// count as filled. The root path does not count either, so GetRootPath tests it separately.
bool HasLayoutValues(const TColumnsSettingRec& r) {
    return !(r.panelorder.isEmpty() && r.panelwidth.isEmpty() && r.panelfixed.isEmpty() &&
             r.picwidth.isEmpty() && r.flavor.isEmpty() && r.playrecord.isEmpty());
}

} // namespace

TIOKeeperClass::TIOKeeperClass(TDBObjectRoot* fZDBobj) : oZDBobj(fZDBobj) {}

// A null database counts as not connected, so the methods that check this first can be called
// without one.
bool TIOKeeperClass::connected() const {
    return oZDBobj && oZDBobj->GetConnected();
}

QStringList TIOKeeperClass::DefaultLayoutLines() {
    return {QStringLiteral("<iosettings>"),
            QStringLiteral("<panelorder></panelorder>"),
            QStringLiteral("<panelwidth></panelwidth>"),
            QStringLiteral("<picwidth></picwidth>"),
            QStringLiteral("<panelfixed></panelfixed>"),
            QStringLiteral("</iosettings>"),
            QStringLiteral("<flavor></flavor>"),
            QStringLiteral("<playrecord></playrecord>"),
            QStringLiteral("<playingQ>"),
            QStringLiteral("<class>YY@etComposer;etComposition@etTitle</class>"),
            QStringLiteral("<classnot>YY@etArtist;etAlbum@etTitle;etAlbumArtists</classnot>"),
            QStringLiteral("</playingQ>"),
            QStringLiteral("<rpath>"),
            QStringLiteral("</rpath>")};
}

// The values a load falls back on. The other members stay empty.
TColumnsSettingRec TIOKeeperClass::ReaderDefaults() {
    TColumnsSettingRec r;
    r.LinesClassical = QStringLiteral("YY@etComposer;etComposition@etTitle;etAlbumArtists");
    r.LinesNonClassical = QStringLiteral("YY@etArtist;etAlbum@etTitle;etAlbumArtists");
    return r;
}

QString TIOKeeperClass::DefaultRowText() {
    // Declaration, root and the default lines: the reader takes its own
    // defaults for a row like this one.
    return (QStringList{XmlDeclaration(), QStringLiteral("<root>")} + DefaultLayoutLines())
        .join(QStringLiteral("\r\n"));
}

// Returns an empty string when the skeleton cannot be loaded or a value cannot be set;
// storeLayoutText refuses that, so the stored row is left as it was.
QString TIOKeeperClass::LayoutDocument(const TColumnsSettingRec& fColumnsSetting) {
    const QString skeleton = (QStringList{XmlDeclaration(), QStringLiteral("<root>")} + DefaultLayoutLines() +
                              QStringList{QStringLiteral("</root>")})
                                 .join(QStringLiteral("\r\n"));
    TXMLIO xml;
    if (!xml.LoadFromString(skeleton))
        return {};
    for (const TLayoutPath& p : kLayoutPaths) {
        if (!xml.CoreSetORCreateValue2(QLatin1String(p.Path), fColumnsSetting.*(p.Field)))
            return {};
    }
    QString text = xml.ToString();
    // The declaration is added only if the serialised text lacks it, so it never appears twice.
    if (!text.startsWith(QLatin1String("<?xml")))
        text.prepend(XmlDeclaration() + QLatin1Char('\n'));
    QStringList lines;
    // Line ends may arrive as LF or CRLF: the CR is cut here and the join below puts CRLF back
    // everywhere. Blank lines are dropped.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString l = line;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (!l.trimmed().isEmpty())
            lines << l;
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The record is reset first, so on false it still holds usable defaults rather than the caller's
// old values.
bool TIOKeeperClass::ReadLayoutDocument(const QString& fText, TColumnsSettingRec& fColumnsSetting) {
    fColumnsSetting = ReaderDefaults();
    TXMLIO xml;
    if (fText.trimmed().isEmpty() || !xml.LoadFromString(fText.trimmed()))
        return false;
    for (const TLayoutPath& p : kLayoutPaths) {
        const QString value = xml.CoreGetValue(QLatin1String(p.Path)).trimmed();
        // For these three an empty value leaves the default in place; the others take the
        // document's value even when it is empty. An empty class element, for example, still
        // yields the default classical line.
        const bool keepsDefault = p.Field == &TColumnsSettingRec::LinesClassical ||
                                  p.Field == &TColumnsSettingRec::LinesNonClassical ||
                                  p.Field == &TColumnsSettingRec::RootPath;
        if (!keepsDefault || !value.isEmpty())
            fColumnsSetting.*(p.Field) = value;
    }
    return HasLayoutValues(fColumnsSetting);
}

// Empty text is refused, so a document that failed to build cannot overwrite a stored one.
bool TIOKeeperClass::storeLayoutText(const QString& fText) {
    if (!connected() || fText.isEmpty())
        return false;
    // Only COLIO and the key are named, so an existing row 0 keeps its GRIDIO.
    ssql = QStringLiteral("UPDATE or INSERT into IOSETTINGS (COLIO ,NDX) values(:COLIO,0)");
    auto query = oZDBobj->CreateQuery(nullptr, true);
    query->SetSQL(ssql);
    query->SetParam(QStringLiteral("COLIO"), fText, true);
    QString error;
    if (!query->Execute(&error)) {
        quorvel::DebugTrace(QStringLiteral("Layout not saved: ") + error);
        return false;
    }
    return true;
}

bool TIOKeeperClass::SaveColumnsSettings(const TColumnsSettingRec& fColumnsSetting) {
    if (!connected())
        return false;
    return storeLayoutText(LayoutDocument(fColumnsSetting));
}

// Defaults are set before the connection check, so the record is valid even when this returns
// false.
bool TIOKeeperClass::LoadColumnsSettings(TColumnsSettingRec& fColumnsSetting) {
    fColumnsSetting = ReaderDefaults();
    if (!connected())
        return false;
    ssql = QStringLiteral("SELECT COLIO FROM IOSETTINGS WHERE (NDX = 0)");
    auto ds = oZDBobj->CreateDataset();
    ds->SetSQL(ssql);
    QString text;
    // With no row, or if the query fails to open, the default lines are read instead. Their six
    // deciding values are empty, so the result is then false.
    if (ds->Open() && !ds->IsEmpty())
        text = ds->Fields(0).AsString().trimmed();
    else
        text = DefaultLayoutLines().join(QStringLiteral("\r\n"));
    ds->Close();
    return ReadLayoutDocument(text, fColumnsSetting);
}

// Stores whatever the buffer holds, even nothing. LoadGridSetting reports a blank value as nothing
// stored.
bool TIOKeeperClass::SaveGridSetting() {
    if (!connected())
        return false;
    ssql = QStringLiteral("UPDATE or INSERT into IOSETTINGS (GRIDIO ,NDX) values(:GRIDIO,0)");
    auto query = oZDBobj->CreateQuery(nullptr, true);
    query->SetSQL(ssql);
    query->SetParam(QStringLiteral("GRIDIO"), oMemStrm, true);
    QString error;
    if (!query->Execute(&error)) {
        quorvel::DebugTrace(QStringLiteral("Grid layout not saved: ") + error);
        return false;
    }
    return true;
}

bool TIOKeeperClass::LoadGridSetting() {
    // Emptied first, so that no failure below can leave the bytes of an earlier load or save in
    // the buffer.
    oMemStrm.clear();
    if (!connected())
        return false;
    ssql = QStringLiteral("SELECT GRIDIO FROM IOSETTINGS WHERE (NDX = 0)");
    auto ds = oZDBobj->CreateDataset();
    ds->SetSQL(ssql);
    if (!ds->Open() || ds->IsEmpty() || ds->Fields(0).IsNull())
        return false;
    const QByteArray bytes = ds->Fields(0).AsBytes();
    ds->Close();
    // Trimming serves only this test; the buffer receives the bytes unchanged.
    if (bytes.trimmed().isEmpty())
        return false;
    oMemStrm = bytes;
    return true;
}

// The DELETE removes the grid layout along with the document, then a default row is stored. If
// that second step fails, the table stays empty and the result is false.
bool TIOKeeperClass::Clear() {
    if (!connected())
        return false;
    ssql = QStringLiteral("DELETE FROM IOSETTINGS");
    auto query = oZDBobj->CreateQuery(nullptr, true);
    query->SetSQL(ssql);
    QString error;
    if (!query->Execute(&error)) {
        quorvel::DebugTrace(QStringLiteral("Layout not cleared: ") + error);
        return false;
    }
    return storeLayoutText(DefaultRowText());
}

bool TIOKeeperClass::GetRootPath(TDBObjectRoot* fZDBobj, QString& fPath) {
    fPath.clear();
    TIOKeeperClass keeper(fZDBobj);
    TColumnsSettingRec rec;
    const bool loaded = keeper.LoadColumnsSettings(rec);
    // A stored root path alone does not make the load succeed, so it is checked here. Conversely,
    // a layout with panel widths but no root path returns true with an empty fPath.
    if (!loaded && rec.RootPath.isEmpty())
        return false;
    fPath = rec.RootPath;
    return true;
}

bool TIOKeeperClass::SetRootPath(TDBObjectRoot* fZDBobj, const QString& fPath) {
    TIOKeeperClass keeper(fZDBobj);
    if (!keeper.connected())
        return false;
    TColumnsSettingRec rec;
    // Saving rewrites all the layout values, so the current ones are read first to carry them
    // over. The result is ignored because false may just mean that the deciding values are empty.
    keeper.LoadColumnsSettings(rec);
    rec.RootPath = fPath;
    return keeper.SaveColumnsSettings(rec);
}
