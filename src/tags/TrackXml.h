#pragma once
// Track XML: the text form of track records (<root><tracks><track>...) used on
// the clipboard, in the batch tagger's undo log and for files handed to other
// tools. Writing is TAudioDataRead::WriteXMLToStream; reading is TXMLAudio.
#include "AudioData.h"

#include "XMLIO.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Called once per track read with its 0-based position; may set STOP_SCAN.
using TCB_AudioDataWrite = std::function<bool(quint32 fIndex, TAudioDataWrite& fData)>;

class TXMLAudio : public TXMLIO {
public:
    explicit TXMLAudio(const QString& fAppName = QString());

    TAudioDataWrite oAudioDataIn;
    bool STOP_SCAN = true; // the owner clears it before reading
    TCB_AudioDataWrite CB_ActOnAudioData;

    // Reads every <track> below <tracks> ("tracks//track"); returns the number
    // of nodes selected (0 when the document could not be parsed).
    int ReadTracks(const QString& fNodePath = QStringLiteral("tracks//track"));

    static void BeginBlockDeclaration(QByteArray& fStream);
    static void EndBlockDeclaration(QByteArray& fStream);
};

namespace quorvel {
// Escaping of element text ("\r\n" -> "%0D%0A", '"' '&' '/' '<' '>').
QString EscapeTrackText(const QString& fText);
QString UnescapeTrackText(const QString& fText);
// A whole document with one <track> per record, ids 0.. when fWithIds.
QByteArray TracksToXml(const QList<const TAudioDataRead*>& fTracks, bool fWithIds);
} // namespace quorvel
