#pragma once
// XML accessor of the settings file and the other XML files of the program.
// Values are addressed by paths of element names joined by "//": the first
// name is a child of the document element, each following name any descendant
// of the element before it; the first match in document order is used.
#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TXMLIO {
public:
    explicit TXMLIO(const QString& fAppName = QString());
    virtual ~TXMLIO() = default;

    QString AppName() const { return oAppName; }
    QString FileName() const { return oFileName; }

    // Loading. A missing file, a parse failure or a document without a
    // document element leaves the accessor not loaded: reads return empty and
    // writes do nothing.
    bool LoadFile();
    bool SetFilename(const QString& fFileName); // sets the file, then loads it
    bool LoadFromString(const QString& fText);
    bool LoadFromStream(const QByteArray& fData);
    bool Loaded() const { return oLoaded; }
    // Why the last load failed ("file too large", the parser's message...);
    // empty after a successful load.
    QString LastError() const { return oLastError; }

    QString CoreGetValue(const QString& fPath) const;
    QString CoreGetValue2(const QString& fPath, bool& fExists) const;
    void CoreGetValues(const QString& fPath, QStringList& fList, bool fDecode) const;
    void CoreGetValuesAttributes(const QString& fPath, QStringList& fTexts, bool fPairs,
                                 QStringList& fAttributes) const;
    void ReadAttributes(const QString& fPath, const std::function<void(const QStringList&)>& fCallback) const;

    bool CoreSetValue(const QString& fPath, const QString& fValue);
    bool CoreCreateValue(const QString& fPath, const QString& fValue);
    bool CoreSetORCreateValue2(const QString& fPath, const QString& fValue);

    // Writes the whole document (UTF-8, indented) to the file, through a
    // temporary file renamed over the old one.
    bool SaveFile();
    QString ToString() const;

    // Elements matched by a path, in document order.
    QList<QDomElement> Match(const QString& fPath) const;
    QDomDocument& Document() { return oDoc; }

    // Text-level rewrite of a row block (see the .cpp); false when the file
    // does not exist or cannot be written.
    static bool UpdateXML(const QString& fFileName, const QString& fBlockName, const QStringList& fRows);
    // Encodes the characters of the program's XML texts; control characters
    // other than tab and line ends are dropped (see XmlSafeText).
    static QString EncodeSpecialChar(const QString& fText, bool fLineEnds);
    // fText without the characters an XML document cannot hold at all
    // (U+0000-U+001F but tab, CR and LF; U+FFFE, U+FFFF): one of them makes
    // the whole file unreadable.
    static QString XmlSafeText(const QString& fText);
    static QString DecodeSpecialChar(const QString& fText, bool fLineEnds);
    static QString OpenBlock(const QString& fName) { return QLatin1Char('<') + fName + QLatin1Char('>'); }
    static QString CloseBlock(const QString& fName) { return QStringLiteral("</") + fName + QLatin1Char('>'); }
    static QString FileHeader(const QString& fEncoding);
    // "<ROW a1="v1" a2="v2"/>"; values are written as given, but for the
    // characters XmlSafeText drops.
    static QString RowLine(const QString& fName1, const QString& fValue1, const QString& fName2,
                           const QString& fValue2);
    // A new file: declaration, <root>, the lines, </root>.
    static bool WriteIniXmlFile(const QString& fFileName, const QStringList& fLines);
    // Writes bytes through a temporary file renamed over the target.
    static bool WriteFileAtomically(const QString& fFileName, const QByteArray& fData);

protected:
    QString oAppName;
    QString oFileName;
    QDomDocument oDoc;
    bool oLoaded = false;
    QString oLastError;

private:
    bool finishLoad(bool fParsed);
    void recordAttributeOrder(const QByteArray& fData);
    // Attributes of an element in the order of the source text (QDom keeps
    // them in a hash).
    QList<QDomAttr> orderedAttributes(const QDomElement& fElement) const;
    QHash<quint64, QStringList> oAttrOrder; // element position -> attribute names
};
