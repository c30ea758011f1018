/*
 * Holds lists of coded values in memory, reads them from XML rows and writes them back. Loading
 * flattens the attributes into plain values and cuts them into groups as long as ItemNames, each
 * of which a derived class turns into an entry through addValues. The constructors of the concrete
 * lists therefore have to fill ItemNames before anything is loaded. Writing goes the other way,
 * from WriteBlock through rowLine. Entries are found by linear search, and the first match wins.
 */
#include "CodeLists.h"

#include "XMLIO.h"

#include <QRegularExpression>
#include <QSet>

// ------------------------------------------------------------ TListObjRoot

bool TListObjRoot::LoadFromXML(const QString& fFileName, const QString& fBlockPath) {
    TXMLIO xml{AppName};
    const bool loaded = fFileName.isEmpty() ? xml.LoadFile() : xml.SetFilename(fFileName);
    if (!loaded)
        return false;
    // Cleared only once the file has been read, so a failed load keeps the old entries.
    Clear();
    const int group = int(ItemNames.size());
    // A group of 0 would never advance the loop below. The list is already empty here, and the
    // result is still true.
    if (group == 0)
        return true;
    xml.ReadAttributes(fBlockPath, [&](const QStringList& fPairs) {
        QStringList values;
        // Keeps what follows the first "=", so a value may itself contain "=". The attribute name
        // is not checked; only its position counts.
        for (const QString& p : fPairs)
            values << p.mid(p.indexOf(QLatin1Char('=')) + 1);
        // Only full groups are passed on: with three names and seven values there are two entries
        // and the last value is dropped. This is why addValues may index its values without
        // checking.
        for (int i = 0; i + group <= values.size(); i += group)
            addValues(values.mid(i, group));
    });
    return true;
}

bool TListObjRoot::UpdateXML(const QString& fFileName, const QString& fBlockName) {
    return TXMLIO::UpdateXML(fFileName, fBlockName, WriteBlock());
}

void TListObjRoot::Loop(const std::function<void(const QString&)>& fAction) const {
    if (!fAction)
        return;
    for (int i = 0; i < Count(); ++i)
        fAction(Line(i));
}

// Pairs names and values by position and stops at the shorter list. Only the value at fLabelIndex
// is HTML-escaped first, the free text of the entry; codes pass through XmlSafeText alone.
QString TListObjRoot::rowLine(const QStringList& fValues, int fLabelIndex) const {
    QStringList parts;
    for (int i = 0; i < ItemNames.size() && i < fValues.size(); ++i)
        parts << ItemNames[i] + QStringLiteral("=\"") +
                     TXMLIO::XmlSafeText(i == fLabelIndex ? fValues[i].toHtmlEscaped() : fValues[i]) +
                     QLatin1Char('"');
    return QStringLiteral("<ROW ") + parts.join(QLatin1Char(' ')) + QStringLiteral("/>");
}

// ------------------------------------------------------------ tree lists

void TCodeTreeList::AddItem(const QString& fCode, const QString& fCaption, const QString& fParentCode) {
    Items.append({fCode, fCaption, fParentCode});
}

void TCodeTreeList::addValues(const QStringList& fValues) {
    AddItem(fValues[0], fValues[1], fValues[2]);
}

int TCodeTreeList::IndexOf(const QString& fCaption) const {
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].Caption == fCaption)
            return i;
    return -1;
}

// Codes are compared as exact text, so "1" does not find "01".
int TCodeTreeList::IndexOfCode(const QString& fCode) const {
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].CODE == fCode)
            return i;
    return -1;
}

QString TCodeTreeList::Line(int fIndex) const {
    // fIndex is not checked; it must lie between 0 and Count() - 1.
    const TCodeRec& r = Items[fIndex];
    return rowLine({r.CODE, r.Caption, r.PARENTCODE}, 1);
}

QStringList TCodeTreeList::WriteBlock() const {
    QStringList rows{rowLine({QStringLiteral("00"), QStringLiteral("ROOT"), QStringLiteral("00")}, 1)};
    // A root entry that was loaded with the file is skipped, since the root row is already in
    // place; otherwise each load and save would add another.
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].CODE != QStringLiteral("00"))
            rows << Line(i);
    return rows;
}

QString TCodeTreeList::Normalize(const QString& fCode, const QString& fCaption) {
    return QLatin1Char('(') + fCode + QStringLiteral(") ") + fCaption;
}

QString TCodeTreeList::Normalise(int fIndex) const {
    return Normalize(Items[fIndex].CODE, Items[fIndex].Caption);
}

// With 01 Rock under 00 and 01.02 Hard under 01, the code 01.02 gives "(01.02) Rock>Hard".
QString TCodeTreeList::TreePathLabel(const QString& fCode) const {
    int at = IndexOfCode(fCode);
    if (at < 0)
        return QString();
    QStringList captions{Items[at].Caption};
    // Starts with the entry's own code, so an entry that names itself as parent ends the walk at
    // once.
    QSet<QString> seen{fCode};
    QString parent = Items[at].PARENTCODE;
    while (parent != QStringLiteral("00") && !seen.contains(parent)) {
        seen.insert(parent);
        at = IndexOfCode(parent);
        if (at < 0 || Items[at].CODE == QStringLiteral("00"))
            break;
        captions.prepend(Items[at].Caption);
        parent = Items[at].PARENTCODE;
    }
    return Normalize(fCode, captions.join(QLatin1Char('>')));
}

// Looks one level up only, unlike TreePathLabel. An entry whose parent is not in the list is shown
// with its caption alone.
QString TCodeTreeList::PickerLine(int fIndex) const {
    const TCodeRec& r = Items[fIndex];
    if (r.PARENTCODE != QStringLiteral("00")) {
        const int p = IndexOfCode(r.PARENTCODE);
        if (p >= 0)
            return Normalize(r.CODE, Items[p].Caption + QLatin1Char('>') + r.Caption);
    }
    return Normalize(r.CODE, r.Caption);
}

QString TCodeTreeList::CheckCodeDuplicate(const QString& fText) const {
    // Both parts need exactly two digits: "(01)" and "(01.02)" match, "(1)" does not. Only the
    // first match in the text is looked up, so a later code is not tried when the first is
    // unknown.
    static const QRegularExpression re(QStringLiteral("\\((\\d\\d(?:\\.\\d\\d)?)\\)"));
    const QRegularExpressionMatch m = re.match(fText);
    if (!m.hasMatch())
        return QString();
    const int at = IndexOfCode(m.captured(1));
    return at < 0 ? QString() : PickerLine(at);
}

QString TCodeTreeList::Display() const {
    QString out;
    for (const TCodeRec& r : Items)
        out += r.CODE + QStringLiteral("  ") + r.Caption + QStringLiteral("  ") + r.PARENTCODE +
               QLatin1Char('\r');
    return out;
}

TStyles::TStyles() {
    ItemNames = {QStringLiteral("CODE"), QStringLiteral("STYLE"), QStringLiteral("PARENTCODE")};
}

TInstruments::TInstruments() {
    ItemNames = {QStringLiteral("CODE"), QStringLiteral("INSTRUMENT"), QStringLiteral("PARENTCODE")};
}

// ------------------------------------------------------------ periods

TPeriods::TPeriods() {
    ItemNames = {QStringLiteral("NDX"), QStringLiteral("PERIOD")};
}

void TPeriods::AddItem(qint16 fndx, const QString& fPeriod) {
    Items.append({fndx, fPeriod});
}

void TPeriods::addValues(const QStringList& fValues) {
    // Text that is not a number, or does not fit in 16 bits, becomes 0.
    AddItem(qint16(fValues[0].trimmed().toShort()), fValues[1]);
}

int TPeriods::IndexOf(const QString& fPeriod) const {
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].PERIOD == fPeriod)
            return i;
    return -1;
}

static QString twoDigits(int fN) {
    // Pads with zeros to two places: 5 gives "05" and 12 gives "12"; 123 stays "123".
    return QStringLiteral("%1").arg(fN, 2, 10, QLatin1Char('0'));
}

QString TPeriods::Line(int fIndex) const {
    return rowLine({twoDigits(Items[fIndex].NDX), Items[fIndex].PERIOD}, 1);
}

QStringList TPeriods::WriteBlock() const {
    QStringList rows;
    // Numbers by position, where Line uses the stored NDX: entries with NDX 3 and 7 are written as
    // 00 and 01. The entries in memory keep their old numbers until the file is loaded again.
    for (int i = 0; i < Items.size(); ++i)
        rows << rowLine({twoDigits(i), Items[i].PERIOD}, 1);
    return rows;
}

QString TPeriods::Normalise(int fIndex) const {
    return QLatin1Char('(') + twoDigits(Items[fIndex].NDX) + QStringLiteral(") ") + Items[fIndex].PERIOD;
}

QString TPeriods::CheckCodeDuplicate(const QString& fText) const {
    static const QRegularExpression re(QStringLiteral("\\((\\d\\d?)\\)"));
    const QRegularExpressionMatch m = re.match(fText);
    if (!m.hasMatch())
        return QString();
    // Compared as a number, so "(5)" and "(05)" find the same entry.
    const int n = m.captured(1).toInt();
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].NDX == n)
            return Normalise(i);
    return QString();
}

QString TPeriods::Display() const {
    QString out;
    for (int i = 0; i < Items.size(); ++i)
        out += Normalise(i) + QLatin1Char('\r');
    return out;
}
