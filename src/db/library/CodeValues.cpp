/*
 * Splits tag values into a code and a label with anchored or free regular expressions, and derives
 * parent codes and labels by plain string cutting. Nothing here fails: a value without a code
 * comes back whole as text, with HasCode false.
 */
#include "CodeValues.h"

#include <QRegularExpression>

namespace quorvel::codes {

TCodedValue ParseCodedValue(const QString& fValue) {
    static const QRegularExpression re(QStringLiteral("^\\((\\d\\d(?:\\.\\d\\d)*)\\)"));
    TCodedValue r;
    const QRegularExpressionMatch m = re.match(fValue);
    if (!m.hasMatch()) {
        r.Rest = fValue;
        return r;
    }
    r.HasCode = true;
    r.Code = m.captured(1);
    r.Rest = fValue.mid(m.capturedLength(0)).trimmed();
    return r;
}

// "03.01.02" gives "03.01" and "03" gives "00". A code without a dot, such as "R1234", also hangs
// under the root.
QString ParentCode(const QString& fCode) {
    if (fCode.size() < 4)
        return QLatin1String(kRootCode);
    const int dot = fCode.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fCode.left(dot) : QLatin1String(kRootCode);
}

QString DisplayLabel(const QString& fRest) {
    const int at = fRest.lastIndexOf(QLatin1Char('>'));
    return (at >= 0 ? fRest.mid(at + 1) : fRest).trimmed();
}

QString ParentLabel(const QString& fRest) {
    const int at = fRest.indexOf(QLatin1Char('>'));
    return (at >= 0 ? fRest.left(at) : fRest).trimmed();
}

// Key 7 gives "R007" and key 1234 gives "R1234", since the width only pads.
QString UncodedCode(qint64 fNdx) {
    return QStringLiteral("R%1").arg(fNdx, 3, 10, QLatin1Char('0'));
}

TPeriodValue ParsePeriodValue(const QString& fValue) {
    static const QRegularExpression re(QStringLiteral("\\((\\d\\d)\\)"));
    TPeriodValue r;
    const QString v = fValue.trimmed();
    const QRegularExpressionMatch m = re.match(v);
    if (!m.hasMatch()) {
        r.Label = v;
        return r;
    }
    r.HasCode = true;
    r.Code = m.captured(1);
    // "(05) Baroque" is labelled "Baroque", while "Baroque (05)" keeps its whole text.
    const QString after = v.mid(v.indexOf(QLatin1Char(')')) + 1).trimmed();
    r.Label = after.isEmpty() ? v : after;
    return r;
}

} // namespace quorvel::codes
