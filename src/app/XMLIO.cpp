/*
 * Keeps one XML document in memory and reads or changes it through element paths. The file, string
 * and byte loads all end in LoadFromStream, which checks limits, builds the tree, notes the
 * attribute order of the source and lets finishLoad settle the loaded state. The path readers and
 * CoreSetValue go through Match, which finds nothing while no document is loaded. Changes stay in
 * memory until SaveFile. The static helpers work on text or whole files without the tree.
 */
#include "XMLIO.h"

#include "AppFolders.h"
#include "LogDebug.h"
#include "TextFileLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <QXmlStreamReader>

// Only works out the file name; LoadFile must follow before any value can be read. With an empty
// fAppName, loading from a file needs SetFilename.
TXMLIO::TXMLIO(const QString& fAppName) : oAppName(fAppName) {
    if (!fAppName.isEmpty())
        oFileName = quorvel::SettingsFileName(fAppName);
}

// Keeps oLoaded and oDoc in step: after a failed load the tree is empty too, so Document() shows
// no remains of an earlier file.
bool TXMLIO::finishLoad(bool fParsed) {
    oLoaded = fParsed && !oDoc.documentElement().isNull();
    if (!oLoaded)
        oDoc.clear();
    return oLoaded;
}

bool TXMLIO::LoadFile() {
    oLoaded = false;
    oLastError.clear();
    QByteArray data;
    if (oFileName.isEmpty() || !quorvel::ReadTextFile(oFileName, data, &oLastError)) {
        if (oFileName.isEmpty())
            oLastError = QStringLiteral("no file name");
        oDoc.clear();
        return finishLoad(false);
    }
    return LoadFromStream(data);
}

// The new name stays even when loading fails.
bool TXMLIO::SetFilename(const QString& fFileName) {
    oFileName = fFileName;
    return LoadFile();
}

// oFileName is left as it was, so a later SaveFile writes this text's document to that file.
bool TXMLIO::LoadFromString(const QString& fText) {
    return LoadFromStream(fText.toUtf8());
}

static quint64 positionKey(qint64 line, qint64 column) { return (quint64(line) << 32) | quint64(column); }

// A second pass over the same bytes, needed because the tree loses the attribute order. Elements
// with fewer than two attributes are left out, having no order to keep.
void TXMLIO::recordAttributeOrder(const QByteArray& fData) {
    oAttrOrder.clear();
    QXmlStreamReader r(fData);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.attributes().size() > 1) {
            QStringList names;
            for (const QXmlStreamAttribute& a : r.attributes())
                names.append(a.qualifiedName().toString());
            oAttrOrder.insert(positionKey(r.lineNumber(), r.columnNumber()), names);
        }
    }
}

QList<QDomAttr> TXMLIO::orderedAttributes(const QDomElement& fElement) const {
    QList<QDomAttr> out;
    const QDomNamedNodeMap attrs = fElement.attributes();
    const auto it = oAttrOrder.constFind(positionKey(fElement.lineNumber(), fElement.columnNumber()));
    // The count differs once attributes were added or removed after loading; the recorded names no
    // longer fit then and the tree's own order is used. Elements created in code have no source
    // position and take that way too.
    if (it != oAttrOrder.constEnd() && it->size() == attrs.count()) {
        for (const QString& n : *it)
            out.append(QDomElement(fElement).attributeNode(n));
        return out;
    }
    for (int i = 0; i < attrs.count(); ++i)
        out.append(attrs.item(i).toAttr());
    return out;
}

// Each load replaces the previous document, even when the new data is refused.
bool TXMLIO::LoadFromStream(const QByteArray& fData) {
    oDoc.clear();
    oLastError.clear();
    // The document tree is built, walked and freed recursively: its depth is
    // checked before it is built.
    if (!quorvel::CheckXmlLimits(fData, &oLastError)) {
        quorvel::DebugTrace(QStringLiteral("XML refused in %1: %2").arg(oFileName, oLastError));
        return finishLoad(false);
    }
    QString error;
    int line = 0;
    int column = 0;
    const bool res = oDoc.setContent(fData, &error, &line, &column);
    if (!res) {
        oLastError = QStringLiteral("%1 (line %2, column %3)").arg(error).arg(line).arg(column);
        quorvel::DebugTrace(QStringLiteral("XML parse error in %1: %2").arg(oFileName, oLastError));
    }
    if (res)
        recordAttributeOrder(fData);
    const bool loaded = finishLoad(bool(res));
    if (res && !loaded)
        oLastError = QStringLiteral("no document element");
    return loaded;
}

// Adds an element before going into its children, which gives document order, and goes on below a
// match, so a match inside a match is found too. The recursion is as deep as the tree.
static void collectDescendants(const QDomElement& fFrom, const QString& fName, QList<QDomElement>& fOut) {
    for (QDomElement c = fFrom.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == fName)
            fOut.append(c);
        collectDescendants(c, fName, fOut);
    }
}

// For "iosettings//libscan//ext" the first step takes the "iosettings" children of the document
// element, the second every "libscan" at any depth below them, the third every "ext" below those.
// A step without matches ends the search with an empty list.
QList<QDomElement> TXMLIO::Match(const QString& fPath) const {
    QList<QDomElement> current;
    if (!oLoaded)
        return current;
    const QStringList names = fPath.split(QStringLiteral("//"), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return current;
    const QDomElement root = oDoc.documentElement();
    for (QDomElement c = root.firstChildElement(names.first()); !c.isNull(); c = c.nextSiblingElement(names.first()))
        current.append(c);
    for (int i = 1; i < names.size() && !current.isEmpty(); ++i) {
        QList<QDomElement> next;
        // Walking down from one element meets each descendant once, so no duplicates can arise.
        if (current.size() == 1) { // nothing to merge: no quadratic search on long lists
            collectDescendants(current.first(), names[i], next);
            current = next;
            continue;
        }
        for (const QDomElement& e : current) {
            QList<QDomElement> found;
            collectDescendants(e, names[i], found);
            // Nested context elements find some descendants twice; keep the
            // first occurrence so the result stays in document order.
            for (const QDomElement& f : found) {
                // The comparison is between nodes, not contents: two separate elements with the
                // same text both stay.
                bool dup = false;
                for (const QDomElement& n : next)
                    if (n == f) {
                        dup = true;
                        break;
                    }
                if (!dup)
                    next.append(f);
            }
        }
        current = next;
    }
    return current;
}

QString TXMLIO::CoreGetValue(const QString& fPath) const {
    bool exists = false;
    return CoreGetValue2(fPath, exists);
}

// fExists tells a missing element from an empty one; both return an empty text. Further matches
// are ignored.
QString TXMLIO::CoreGetValue2(const QString& fPath, bool& fExists) const {
    const QList<QDomElement> m = Match(fPath);
    fExists = !m.isEmpty();
    return fExists ? m.first().text() : QString();
}

// Appends to fList without clearing it, one entry per match, empty elements included.
void TXMLIO::CoreGetValues(const QString& fPath, QStringList& fList, bool fDecode) const {
    for (const QDomElement& e : Match(fPath))
        fList.append(fDecode ? DecodeSpecialChar(e.text(), true) : e.text());
}

// fTexts gets one entry per element, but fAttributes is one flat list over all of them, so the two
// do not line up by index. With fPairs an attribute is added as "name=value", otherwise as the
// value alone. Attribute values are decoded, element texts are not.
void TXMLIO::CoreGetValuesAttributes(const QString& fPath, QStringList& fTexts, bool fPairs,
                                     QStringList& fAttributes) const {
    for (const QDomElement& e : Match(fPath)) {
        fTexts.append(e.text());
        for (const QDomAttr& a : orderedAttributes(e)) {
            const QString v = DecodeSpecialChar(a.value(), true);
            fAttributes.append(fPairs ? a.name() + QLatin1Char('=') + v : v);
        }
    }
}

// The callback runs once per matched element, with an empty list for one without attributes.
// Values are passed undecoded, unlike in CoreGetValuesAttributes.
void TXMLIO::ReadAttributes(const QString& fPath, const std::function<void(const QStringList&)>& fCallback) const {
    for (const QDomElement& e : Match(fPath)) {
        QStringList pairs;
        for (const QDomAttr& a : orderedAttributes(e))
            pairs.append(a.name() + QLatin1Char('=') + a.value());
        fCallback(pairs);
    }
}

// Removes every child, elements as well as text: setting a value on an element that contains
// others deletes them.
static void setElementText(QDomElement& e, const QString& value) {
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    const QString safe = TXMLIO::XmlSafeText(value);
    if (!safe.isEmpty())
        e.appendChild(e.ownerDocument().createTextNode(safe));
}

// Changes the first match only. The list holds handles to the tree's nodes, so the edit reaches
// oDoc.
bool TXMLIO::CoreSetValue(const QString& fPath, const QString& fValue) {
    QList<QDomElement> m = Match(fPath);
    if (m.isEmpty())
        return false;
    setElementText(m.first(), fValue);
    return true;
}

// Always appends a new element, even when one of that name exists; CoreGetValue then still returns
// the earlier one. Only the last name is created: for "a//b//c" the path "a//b" must already
// match, while a single name goes directly under the document element.
bool TXMLIO::CoreCreateValue(const QString& fPath, const QString& fValue) {
    if (!oLoaded)
        return false;
    QStringList names = fPath.split(QStringLiteral("//"), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return false;
    const QString last = names.takeLast();
    QDomElement parent;
    if (names.isEmpty()) {
        parent = oDoc.documentElement();
    } else {
        const QList<QDomElement> m = Match(names.join(QStringLiteral("//")));
        if (m.isEmpty())
            return false;
        parent = m.first();
    }
    QDomElement e = oDoc.createElement(last);
    parent.appendChild(e);
    setElementText(e, fValue);
    return true;
}

// The creation runs only when the path matches nothing, so repeated calls do not pile up elements.
bool TXMLIO::CoreSetORCreateValue2(const QString& fPath, const QString& fValue) {
    return CoreSetValue(fPath, fValue) || CoreCreateValue(fPath, fValue);
}

QString TXMLIO::ToString() const { return oDoc.toString(2); }

bool TXMLIO::SaveFile() {
    if (!oLoaded || oFileName.isEmpty())
        return false;
    // Qt keeps the XML declaration as a processing instruction, so this adds one only to a
    // document that does not start with such a node.
    if (!oDoc.firstChild().isProcessingInstruction())
        oDoc.insertBefore(oDoc.createProcessingInstruction(QStringLiteral("xml"),
                                                           QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                          oDoc.firstChild());
    // Qt's document writer can turn what its reader took (an odd processing
    // instruction, say) into text it refuses: such a file is not written, so
    // the old one stays readable.
    const QByteArray bytes = oDoc.toByteArray(2);
    QDomDocument check;
    if (!check.setContent(bytes)) {
        quorvel::DebugTrace(QStringLiteral("%1 is not written: its new text would not read back").arg(oFileName));
        return false;
    }
    return WriteFileAtomically(oFileName, bytes);
}

bool TXMLIO::WriteFileAtomically(const QString& fFileName, const QByteArray& fData) {
    QDir().mkpath(QFileInfo(fFileName).absolutePath());
    QSaveFile f(fFileName);
    if (!f.open(QIODevice::WriteOnly)) {
        quorvel::DebugTrace(QStringLiteral("Cannot write %1: %2").arg(fFileName, f.errorString()));
        return false;
    }
    // The result needs no test here: QSaveFile remembers a write error and commit() then fails,
    // leaving the old file in place.
    f.write(fData);
    if (!f.commit()) {
        quorvel::DebugTrace(QStringLiteral("Cannot write %1: %2").arg(fFileName, f.errorString()));
        return false;
    }
    return true;
}

// Replaces the block as plain text, so everything outside it keeps its exact form. fRows go in as
// given and must already be valid XML. A missing file returns false silently; other read failures
// are traced.
bool TXMLIO::UpdateXML(const QString& fFileName, const QString& fBlockName, const QStringList& fRows) {
    QByteArray data;
    QString error;
    if (!quorvel::ReadTextFile(fFileName, data, &error)) {
        if (QFileInfo::exists(fFileName))
            quorvel::DebugTrace(QStringLiteral("Cannot update %1: %2").arg(fFileName, error));
        return false;
    }
    QString text = QString::fromUtf8(data);

    QString block = OpenBlock(fBlockName) + QStringLiteral("\r\n");
    for (const QString& r : fRows)
        block += r + QStringLiteral("\r\n");
    block += CloseBlock(fBlockName);

    const QString open = OpenBlock(fBlockName);
    const QString close = CloseBlock(fBlockName);
    const qsizetype start = text.indexOf(open);
    if (start >= 0) {
        // From the first opening tag to the last closing tag, so repeated blocks collapse into
        // one. With the opening tag at 10 and a 7-character closing tag at 50, 50 + 7 - 10 = 47
        // characters are replaced.
        const qsizetype end = text.lastIndexOf(close);
        if (end >= start) {
            text.replace(start, end + close.size() - start, block);
        } else {
            text.replace(start, open.size(), block); // unclosed: only the tag
        }
    } else {
        // Reached when there is no opening tag: an empty element, "<name/>" or "<name />", is
        // expanded into the full block. Without that either, the text is written back with no
        // block added.
        const QRegularExpression empty(QLatin1Char('<') + QRegularExpression::escape(fBlockName) +
                                       QStringLiteral(" ?/>"));
        const QRegularExpressionMatch m = empty.match(text);
        if (m.hasMatch())
            text.replace(m.capturedStart(), m.capturedLength(), block);
    }
    return WriteFileAtomically(fFileName, text.toUtf8());
}

QString TXMLIO::XmlSafeText(const QString& fText) {
    QString s = fText;
    s.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0xFFFE || u == 0xFFFF;
    });
    return s;
}

// "a/b & c" becomes "a%2Fb %26 c". With fLineEnds only the pair CR LF is encoded; a lone CR or LF
// stays. No replacement contains a character that a later step replaces, so nothing is encoded
// twice.
QString TXMLIO::EncodeSpecialChar(const QString& fText, bool fLineEnds) {
    QString s = XmlSafeText(fText);
    if (fLineEnds)
        s.replace(QStringLiteral("\r\n"), QStringLiteral("%0D%0A"));
    s.replace(QLatin1Char('"'), QStringLiteral("%22"));
    s.replace(QLatin1Char('&'), QStringLiteral("%26"));
    s.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    s.replace(QLatin1Char('<'), QStringLiteral("%3C"));
    s.replace(QLatin1Char('>'), QStringLiteral("%3E"));
    return s;
}

// The match is case-sensitive: "%2F" is decoded, "%2f" stays. fLineEnds must be set to get back
// line ends encoded with it.
QString TXMLIO::DecodeSpecialChar(const QString& fText, bool fLineEnds) {
    QString s = fText;
    s.replace(QStringLiteral("%22"), QStringLiteral("\""));
    s.replace(QStringLiteral("%26"), QStringLiteral("&"));
    s.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    s.replace(QStringLiteral("%3C"), QStringLiteral("<"));
    s.replace(QStringLiteral("%3E"), QStringLiteral(">"));
    if (fLineEnds)
        s.replace(QStringLiteral("%0D%0A"), QStringLiteral("\r\n"));
    return s;
}

QString TXMLIO::FileHeader(const QString& fEncoding) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(fEncoding);
}

// Quotes, '&' and '<' are not escaped here, so values that may hold them go through
// EncodeSpecialChar first. The single arg() call with all four texts matters: chained calls would
// take a "%22" inside an encoded value for a placeholder.
QString TXMLIO::RowLine(const QString& fName1, const QString& fValue1, const QString& fName2,
                        const QString& fValue2) {
    return QStringLiteral("<ROW %1=\"%2\" %3=\"%4\"/>")
        .arg(fName1, XmlSafeText(fValue1), fName2, XmlSafeText(fValue2));
}

// The lines are not escaped or checked, so together they must form well-formed content. An
// existing file is replaced.
bool TXMLIO::WriteIniXmlFile(const QString& fFileName, const QStringList& fLines) {
    QString text = FileHeader(QStringLiteral("utf-8")) + QStringLiteral("\r\n") + OpenBlock(QStringLiteral("root")) +
                   QStringLiteral("\r\n");
    for (const QString& l : fLines)
        text += l + QStringLiteral("\r\n");
    text += CloseBlock(QStringLiteral("root")) + QStringLiteral("\r\n");
    return WriteFileAtomically(fFileName, text.toUtf8());
}
