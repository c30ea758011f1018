/*
 * Maps the scan folders and file extensions of the settings file to string lists and back, using
 * the path accessors of the base class. The setters change only the loaded document; a later
 * SaveFile puts the change on disk. The static functions work on files of their own: one loads,
 * changes and saves existing settings, the other writes a fresh file holding the elements that the
 * setters need to find.
 */
#include "XMLClassic.h"

#include <QRegularExpression>

// These are the repeated "ext" elements under "audioformats", one extension each, unlike the
// single ';' list under "libscan".
QStringList TXMLClassic::GetApplicationSupportedAudioFormats() const {
    QStringList out;
    CoreGetValues(QStringLiteral("audioformats//ext"), out, false);
    return out;
}

QStringList TXMLClassic::GetUserAudioFormats() const {
    QString v = CoreGetValue(QStringLiteral("iosettings//libscan//ext"));
    // The word boundaries keep "aiff" from matching: "mp3;AIF" becomes "mp3;aif;aiff" and gives
    // three entries. If the stored text names "aiff" as well, it appears twice in the list.
    static const QRegularExpression aif(QStringLiteral("\\baif\\b"), QRegularExpression::CaseInsensitiveOption);
    v.replace(aif, QStringLiteral("aif;aiff"));
    return v.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// fRaw receives the text before splitting. Empty parts are dropped, so "C:\a||D:\b" gives two
// folders and an empty element gives none.
QStringList TXMLClassic::GetUserScanPaths(QString* fRaw) const {
    const QString v = CoreGetValue(QStringLiteral("iosettings//libscan//path"));
    if (fRaw)
        *fRaw = v;
    return v.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// False when the document is not loaded or has no such element, because CoreSetValue never creates
// one.
bool TXMLClassic::SetUserAudioFormats(const QStringList& fFormats) {
    return CoreSetValue(QStringLiteral("iosettings//libscan//ext"), fFormats.join(QLatin1Char(';')));
}

bool TXMLClassic::SetUserScanPaths(const QStringList& fPaths) {
    return CoreSetValue(QStringLiteral("iosettings//libscan//path"), fPaths.join(QLatin1Char('|')));
}

// Works on a separate accessor, so a TXMLClassic already loaded from the same file does not see
// the change and would overwrite it with its own content when saved. When loading fails nothing is
// written.
bool TXMLClassic::WriteScanPathsToXML(const QString& fAppName, const QStringList& fFolders, bool fAllFormats) {
    TXMLClassic xml(fAppName);
    if (!xml.LoadFile())
        return false;
    xml.SetUserScanPaths(fFolders);
    // "aif" alone is enough here, as GetUserAudioFormats adds "aiff" on reading.
    if (fAllFormats)
        xml.CoreSetValue(QStringLiteral("iosettings//libscan//ext"), QStringLiteral("flac;mp3;m4a;mp4;wma;ape;wav;aif"));
    return xml.SaveFile();
}

bool TXMLClassic::WriteTaggerInitializationXMLFile(const QString& fFileName) {
    // Every key that is only ever updated (never created) has its element
    // here, so that what the user changes is kept at close.
    const QStringList lines = {
        QStringLiteral("<lng>1</lng>"),
        QStringLiteral("<new>Y</new>"),
        QStringLiteral("<edstab>3</edstab>"),
        QStringLiteral("<embedcover>etquestion</embedcover>"),
        QStringLiteral("<database>"),
        QStringLiteral("<filename></filename>"),
        QStringLiteral("<user>SYSDBA</user>"),
        QStringLiteral("<useunicode>True</useunicode>"),
        QStringLiteral("</database>"),
        QStringLiteral("<audio>"),
        QStringLiteral("<output>D</output>"),
        QStringLiteral("<bufferms>1000</bufferms>"),
        QStringLiteral("<vol>200</vol>"),
        QStringLiteral("</audio>"),
        QStringLiteral("<iosettings>"),
        QStringLiteral("<libscan>"),
        QStringLiteral("<path></path>"),
        QStringLiteral("<ext></ext>"),
        QStringLiteral("</libscan>"),
        QStringLiteral("<panelfixed></panelfixed>"),
        QStringLiteral("<panelorder></panelorder>"),
        QStringLiteral("<panelwidth></panelwidth>"),
        QStringLiteral("<picwidth>140</picwidth>"),
        QStringLiteral("<covers>N</covers>"),
        QStringLiteral("<fontsize>8</fontsize>"),
        QStringLiteral("</iosettings>"),
        QStringLiteral("<audioformats>"),
        QStringLiteral("<ext>flac</ext>"),
        QStringLiteral("<ext>mp3</ext>"),
        QStringLiteral("<ext>m4a</ext>"),
        QStringLiteral("<ext>wma</ext>"),
        QStringLiteral("<ext>ape</ext>"),
        QStringLiteral("<ext>mp4</ext>"),
        QStringLiteral("<ext>wav</ext>"),
        QStringLiteral("<ext>aif</ext>"),
        QStringLiteral("</audioformats>"),
        QStringLiteral("<messages>"),
        QStringLiteral("<composet>Y</composet>"),
        QStringLiteral("<dragdrop>N</dragdrop>"),
        QStringLiteral("<indexlib>Y</indexlib>"),
        QStringLiteral("<stopediting>Y</stopediting>"),
        QStringLiteral("<stopplayer>Y</stopplayer>"),
        QStringLiteral("</messages>"),
        QStringLiteral("<favorites>"),
        QStringLiteral("</favorites>"),
        QStringLiteral("<flavors>"),
        QStringLiteral("</flavors>"),
    };
    // WriteIniXmlFile puts these lines inside <root>, which makes "iosettings", "audioformats" and
    // the others the children where a path starts.
    return WriteIniXmlFile(fFileName, lines);
}
