/*
 * Writes bound values straight into the byte layout of a Firebird statement's input message.
 * Describe runs first: it builds the nullable format, notes where each parameter's data and null
 * indicator lie, and sizes the buffer. Fill can then run for each execution over the same buffer.
 * It stops at the first value that does not fit, so after a false result the buffer mixes new and
 * old values and must not be sent.
 */
#include "FirebirdInput.h"

#include "FirebirdDriver.h"

#include <ibase.h>

#include <cstring>
#include <limits>

using namespace Firebird;

namespace quorvel::db::fb {

namespace {
// ULongLong is left out on purpose of range: its upper half does not fit the signed 64-bit value
// that fill works with, so such a value is refused.
bool isInteger(int fType) {
    switch (fType) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The range is checked in 64 bits before narrowing: 40000 for a short exceeds 32767, so the result
// is false and the buffer keeps its bytes.
template <typename T> bool putInteger(unsigned char* fTo, qint64 fValue) {
    if (fValue < qint64(std::numeric_limits<T>::min()) || fValue > qint64(std::numeric_limits<T>::max()))
        return false;
    const T v = T(fValue);
    std::memcpy(fTo, &v, sizeof(v));
    return true;
}

template <typename T> void put(unsigned char* fTo, T fValue) {
    std::memcpy(fTo, &fValue, sizeof(fValue));
}
} // namespace

TInputMessage::~TInputMessage() {
    if (oFormat)
        oFormat->release();
}

// Can be called again: the former format is released first. After a failure oParams is empty and
// oFormat null, which makes Fill return false.
void TInputMessage::Describe(IMessageMetadata* fMeta, bool fUnicode) {
    oParams.clear();
    oBuffer.clear();
    if (oFormat)
        oFormat->release();
    oFormat = nullptr;
    oUnicode = fUnicode;
    if (!fMeta)
        return;
    TStatus st;
    const unsigned n = fMeta->getCount(&st);
    if (st.Failed() || n == 0)
        return;
    IMetadataBuilder* builder = fMeta->getBuilder(&st);
    if (st.Failed())
        return;
    // The low bit of a Firebird type code marks it nullable: SQL_LONG is 496, and 497 when
    // nullable.
    for (unsigned i = 0; i < n && !st.Failed(); ++i)
        builder->setType(&st, i, fMeta->getType(&st, i) | 1u);
    IMessageMetadata* format = st.Failed() ? nullptr : builder->getMetadata(&st);
    builder->release();
    if (!format)
        return;
    if (st.Failed()) {
        format->release();
        return;
    }
    for (unsigned i = 0; i < n && !st.Failed(); ++i) {
        TParam p;
        // The nullable bit is taken off again so that fill can compare with the plain SQL_
        // constants. Offsets come from the new format, the one the buffer follows.
        p.Type = format->getType(&st, i) & ~1u;
        p.Length = format->getLength(&st, i);
        p.Scale = format->getScale(&st, i);
        p.Charset = format->getCharSet(&st, i);
        p.Offset = format->getOffset(&st, i);
        p.NullOffset = format->getNullOffset(&st, i);
        oParams.push_back(p);
    }
    const unsigned length = st.Failed() ? 0 : format->getMessageLength(&st);
    if (st.Failed()) {
        oParams.clear();
        format->release();
        return;
    }
    oFormat = format;
    oBuffer.assign(length, 0);
}

bool TInputMessage::Fill(const std::vector<TBoundValue>& fParams) {
    if (oParams.empty() || fParams.size() > oParams.size())
        return false;
    // Parameters without a value become NULL: with three parameters and two values, the third gets
    // an invalid QVariant.
    for (size_t i = 0; i < oParams.size(); ++i) {
        if (i < fParams.size() && fParams[i].Blob)
            return false;
        if (!fill(oParams[i], i < fParams.size() ? fParams[i].Value : QVariant()))
            return false;
    }
    return true;
}

bool TInputMessage::fill(const TParam& fParam, const QVariant& fValue) {
    short* null = reinterpret_cast<short*>(&oBuffer[fParam.NullOffset]);
    // NULL fits a parameter of whatever type. Only the indicator is written; the data bytes keep
    // what an earlier execution left.
    if (!fValue.isValid() || fValue.isNull()) {
        *null = -1;
        return true;
    }
    *null = 0;
    unsigned char* to = &oBuffer[fParam.Offset];
    const int kind = fValue.typeId();
    switch (fParam.Type) {
    case SQL_VARYING: {
        QByteArray bytes;
        if (kind == QMetaType::QString && oUnicode && fParam.Charset == kCharsetUtf8)
            bytes = fValue.toString().toUtf8();
        else if (kind == QMetaType::QByteArray &&
                 (fParam.Charset == kCharsetOctets || fParam.Charset == kCharsetNone))
            bytes = fValue.toByteArray();
        else
            return false;
        // A varying value is a two-byte length followed by the bytes. Length counts bytes, not
        // characters, so "é" takes two of them in UTF-8.
        if (bytes.size() > qsizetype(fParam.Length))
            return false;
        put(to, static_cast<unsigned short>(bytes.size()));
        std::memcpy(to + 2, bytes.constData(), size_t(bytes.size()));
        return true;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // A scaled column stores a shifted integer (12.34 with scale -2 is 1234), so a plain copy
        // would be wrong there.
        if (fParam.Scale != 0 || !(isInteger(kind) || kind == QMetaType::Bool))
            return false;
        const qint64 v = fValue.toLongLong();
        return fParam.Type == SQL_SHORT  ? putInteger<short>(to, v)
               : fParam.Type == SQL_LONG ? putInteger<ISC_LONG>(to, v)
                                         : putInteger<ISC_INT64>(to, v);
    }
    case SQL_DOUBLE:
        if (kind != QMetaType::Double && kind != QMetaType::Float && !isInteger(kind))
            return false;
        put(to, fValue.toDouble());
        return true;
    case SQL_BOOLEAN:
        if (kind != QMetaType::Bool)
            return false;
        *to = fValue.toBool() ? 1 : 0;
        return true;
    case SQL_TIMESTAMP: {
        if (kind != QMetaType::QDateTime)
            return false;
        put(to, ToIscTimestamp(VariantToStamp(fValue)));
        return true;
    }
    case SQL_TYPE_DATE:
        if (kind != QMetaType::QDate)
            return false;
        put(to, ToIscDate(VariantToStamp(fValue)));
        return true;
    case SQL_TYPE_TIME:
        if (kind != QMetaType::QTime)
            return false;
        put(to, ToIscTime(VariantToStamp(fValue)));
        return true;
    default: // CHAR, FLOAT, scaled numbers, blobs...: described by the caller
        return false;
    }
}

} // namespace quorvel::db::fb
