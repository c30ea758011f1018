/*
 * Writes track records as one XML document and reads such documents back. Writing puts the records
 * between a fixed opening and closing block. Reading fills one shared record per node and hands it
 * to the callback, which can end the scan through the stop flag.
 */
#include "TrackXml.h"

#include <QDomElement>

namespace quorvel {

QString EscapeTrackText(const QString& fText) {
    // Also drops the control characters no XML document can hold.
    return TXMLIO::EncodeSpecialChar(fText, true);
}

QString UnescapeTrackText(const QString& fText) {
    return TXMLIO::DecodeSpecialChar(fText, true);
}

// The id -1 stands for a record without id. The pointers must not be null; an empty list still
// gives a complete document.
QByteArray TracksToXml(const QList<const TAudioDataRead*>& fTracks, bool fWithIds) {
    QByteArray out;
    TXMLAudio::BeginBlockDeclaration(out);
    int i = 0;
    for (const TAudioDataRead* t : fTracks)
        t->WriteXMLToStream(out, fWithIds ? i++ : -1);
    TXMLAudio::EndBlockDeclaration(out);
    return out;
}

} // namespace quorvel

TXMLAudio::TXMLAudio(const QString& fAppName) : TXMLIO(fAppName) {}

// Appends to the stream. The elements opened here must match those closed by EndBlockDeclaration
// and the default path of ReadTracks.
void TXMLAudio::BeginBlockDeclaration(QByteArray& fStream) {
    fStream += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n<tracks>\r\n";
}

void TXMLAudio::EndBlockDeclaration(QByteArray& fStream) {
    fStream += "</tracks>\r\n</root>\r\n";
}

// STOP_SCAN starts true, so without clearing it the callback is not reached, yet the node count is
// still returned.
int TXMLAudio::ReadTracks(const QString& fNodePath) {
    if (!Loaded())
        return 0;
    const QList<QDomElement> nodes = Match(fNodePath);
    quint32 index = 0;
    for (const QDomElement& node : nodes) {
        if (STOP_SCAN)
            break;
        // Taken before the empty-node test, so skipped nodes use up a position too.
        const quint32 position = index++;
        if (!node.hasChildNodes())
            continue;
        // The record is reused for the next node; blanking it keeps old values out, and a callback
        // must copy what it wants to keep.
        oAudioDataIn.blank();
        QString fileName;
        QString fileDir;
        for (QDomElement child = node.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            // Line ends inside element text were written as %0D%0A; a raw
            // line break is kept as the parser gives it.
            const QString text = quorvel::UnescapeTrackText(child.text());
            const QString key = QStringLiteral("et") + child.tagName();
            if (key == QLatin1String("etFilename"))
                fileName = text;
            else if (key == QLatin1String("etFileDir"))
                fileDir = text;
            else if (key.compare(QLatin1String("etid"), Qt::CaseInsensitive) != 0) {
                // Element names that match no tag kind are ignored.
                if (const auto tag = quorvel::TagFromIdentifier(key))
                    oAudioDataIn.TagValues[*tag] = text;
            }
        }
        // "C:/Music" and "a.mp3" give "C:/Music/a.mp3". Without a directory the file name is the
        // whole path.
        if (fileDir.isEmpty())
            oAudioDataIn.FilePath = fileName;
        else
            oAudioDataIn.FilePath =
                (fileDir.endsWith(QLatin1Char('/')) ? fileDir : fileDir + QLatin1Char('/')) + fileName;
        if (CB_ActOnAudioData)
            CB_ActOnAudioData(position, oAudioDataIn);
    }
    // Counts the selected nodes, including empty ones and those left after a stop.
    return static_cast<int>(nodes.size());
}
