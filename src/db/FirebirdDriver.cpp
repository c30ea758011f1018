/*
 * Runs SQL against a Firebird database through the client library's interface objects. A
 * TConnection holds one attachment with at most one read and one write transaction, started on
 * first need; Prepare makes a TFbStatement, which asks the connection for its transaction again at
 * every Execute. Execute sends the values as one input message, and Fetch fills one output buffer
 * that the column getters decode by offset, so they see only the current row. Library errors land
 * in a TStatus and mostly come back as text in fError. A call that succeeds in ending an interface
 * object also takes its reference, which is why Ended follows such calls on a TFbRef.
 */
#include "FirebirdDriver.h"

#include "FirebirdInput.h"
#include "FirebirdRoot.h"

#include <ibase.h>

#include <QDate>

#include <cerrno>
#include <cstring>

using namespace Firebird;

namespace quorvel::db::fb {

// The comma operator runs EnsureFirebirdRoot before the library is asked for its master, and the
// static initializer makes both happen once, even when several threads arrive together. The result
// of EnsureFirebirdRoot is dropped here, so callers that want its error text call it themselves
// first.
IMaster* Master() {
    // The environment must name the program's Firebird root before the client starts.
    static IMaster* master = (quorvel::EnsureFirebirdRoot(), fb_get_master_interface());
    return master;
}

IUtil* Util() {
    return Master()->getUtilInterface();
}

QString TStatus::Text() {
    if (!Failed())
        return QString();
    char buf[2048];
    Util()->formatStatus(buf, sizeof(buf) - 1, &oWrapper);
    // Keeps the buffer terminated even when a long message fills it up to the size passed.
    buf[sizeof(buf) - 1] = 0;
    return QString::fromUtf8(buf).trimmed();
}

// Walks the vector cluster by cluster and compares kind and value together. With isc_arg_gds,
// isc_io_error, isc_arg_unix, ENOENT, isc_arg_end, a search for ENOENT of kind isc_arg_unix
// matches at index 2, while the same number as an isc_arg_gds code does not.
bool TStatus::Has(long fCode, intptr_t fKind) {
    // Clusters of the vector: isc_arg_gds code, isc_arg_string text, ...
    const intptr_t* v = oWrapper.getErrors();
    for (int i = 0; v && v[i] != isc_arg_end && i < 64;) {
        const intptr_t kind = v[i];
        if (kind == fKind && v[i + 1] == fCode)
            return true;
        // A cstring cluster takes three slots (kind, length, pointer), the others two. A wrong
        // step would read values as kinds from there on.
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The builder is disposed by the destructor, and the pointer from Buffer belongs to it, so the
// block must outlive the library call that reads it. The callers below keep it in a local variable
// for that reason.
TXpb::TXpb(unsigned fKind, const unsigned char* fBuffer, unsigned fLength) {
    oBuilder = Util()->getXpbBuilder(&oStatus, fKind, fBuffer, fLength);
}
TXpb::~TXpb() {
    if (oBuilder)
        oBuilder->dispose();
}
void TXpb::Tag(unsigned char fTag) {
    oBuilder->insertTag(&oStatus, fTag);
}
void TXpb::Int(unsigned char fTag, int fValue) {
    oBuilder->insertInt(&oStatus, fTag, fValue);
}
void TXpb::Str(unsigned char fTag, const QByteArray& fValue) {
    oBuilder->insertBytes(&oStatus, fTag, fValue.constData(), unsigned(fValue.size()));
}
unsigned TXpb::Length() {
    return oBuilder->getBufferLength(&oStatus);
}
const unsigned char* TXpb::Buffer() {
    return oBuilder->getBuffer(&oStatus);
}

namespace {

QByteArray toPath(const QString& fPath) {
    return fPath.toUtf8();
}

// Gives the caller a reference of its own to the provider. Used as a temporary, it lives to the
// end of the full expression, so it is released only after the attach or create call has returned.
TFbRef<IProvider> dispatcher() {
    return TFbRef<IProvider>(Master()->getDispatcher());
}

// ---- statement ----------------------------------------------------------------

class TFbStatement : public IStatement {
public:
    // Reads the type and both message layouts once, so Execute and the getters need not ask the
    // library again. The connection is kept as a plain pointer and must outlive the statement.
    TFbStatement(TConnection* fConn, TFbRef<Firebird::IStatement>&& fStmt, bool fWrite)
        : oConn(fConn), oStmt(std::move(fStmt)), oWrite(fWrite) {
        TStatus st;
        oType = oStmt->getType(&st);
        oIn.Reset(oStmt->getInputMetadata(&st));
        oInMessage.Describe(oIn.Get(), oConn->Unicode());
        oOut.Reset(oStmt->getOutputMetadata(&st));
        const unsigned n = oOut ? oOut->getCount(&st) : 0;
        for (unsigned i = 0; i < n; ++i) {
            TColumnInfo c;
            // The lowest bit of a Firebird type code only says that the value may be null; it is
            // cleared so the code can be compared with the SQL_ constants.
            const unsigned type = oOut->getType(&st, i) & ~1u;
            const int scale = oOut->getScale(&st, i);
            const int charset = int(oOut->getCharSet(&st, i));
            const unsigned len = oOut->getLength(&st, i);
            c.Field = QString::fromUtf8(oOut->getField(&st, i));
            c.Relation = QString::fromUtf8(oOut->getRelation(&st, i));
            c.Name = QString::fromUtf8(oOut->getAlias(&st, i));
            // An expression without an alias may have no name of its own; the field name then
            // stands in.
            if (c.Name.isEmpty())
                c.Name = c.Field;
            switch (type) {
            case SQL_TEXT:
            case SQL_VARYING:
                c.Type = TDBFieldType::Text;
                // The message gives the length in bytes at the widest character: 40 bytes are 10
                // characters in UTF8 (4 bytes each), 13 in UNICODE_FSS (3 each), and 40 in other
                // character sets.
                c.MaxChars = int(charset == kCharsetUtf8         ? len / 4
                                 : charset == kCharsetUnicodeFss ? len / 3
                                                                 : len);
                // Character columns of set OCTETS hold raw bytes, so they are presented as binary
                // data.
                if (charset == kCharsetOctets)
                    c.Type = TDBFieldType::Blob;
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // NUMERIC and DECIMAL arrive as integers with a negative scale. 12345 with scale
                // -2 means 123.45, so such a column counts as Float, and only a scale of 0 as
                // Integer.
                c.Type = scale < 0 ? TDBFieldType::Float : TDBFieldType::Integer;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                c.Type = TDBFieldType::Float;
                break;
            case SQL_TIMESTAMP:
                c.Type = TDBFieldType::DateTime;
                break;
            case SQL_TYPE_DATE:
                c.Type = TDBFieldType::Date;
                break;
            case SQL_TYPE_TIME:
                c.Type = TDBFieldType::Time;
                break;
            case SQL_BOOLEAN:
                c.Type = TDBFieldType::Boolean;
                break;
            case SQL_BLOB:
                // Subtype 1 is Firebird's text blob; the other subtypes are treated as binary.
                c.Type = oOut->getSubType(&st, i) == 1 ? TDBFieldType::Text : TDBFieldType::Blob;
                break;
            case SQL_NULL:
                c.Type = TDBFieldType::Null;
                break;
            default:
                c.Type = TDBFieldType::Text;
            }
            oColumns.push_back(c);
            oTypes.push_back(type);
            oScales.push_back(scale);
            oOffsets.push_back(oOut->getOffset(&st, i));
            oLengths.push_back(len);
            oNullOffsets.push_back(oOut->getNullOffset(&st, i));
        }
        // One buffer serves all rows. It is not resized after this, so the stored offsets stay
        // valid for the life of the statement.
        if (oOut)
            oOutBuf.assign(oOut->getMessageLength(&st), 0);
    }

    // The cursor is closed before its statement is freed. Ended then forgets the statement if free
    // took the reference, or releases it if free failed.
    ~TFbStatement() override {
        CloseCursor();
        TStatus st;
        oStmt->free(&st);
        oStmt.Ended(!st.Failed());
    }

    int InputCount() const override {
        TStatus st;
        return oIn ? int(oIn->getCount(&st)) : 0;
    }

    // Gets the transaction first, because buildInput may create blobs in it, then picks an input
    // message and runs the statement. It can be called again with new values: the previous cursor
    // is closed and the affected count goes back to -1 at the start. On failure fError holds the
    // reason and the transaction is left as it is.
    bool Execute(const std::vector<TBoundValue>& fParams, QString& fError) override {
        CloseCursor();
        oAffected = -1;
        TStatus st;
        // Asked for at each run, not kept from Prepare, since a commit or rollback in between ends
        // the old transaction and batch mode may direct reads to the write side.
        oTra = oConn->Transaction(oWrite, fError);
        if (!oTra)
            return false;
        // This holder and the buffer below must last until the library call returns, because
        // format and input may point into them.
        TFbRef<IMessageMetadata> inMeta; // described here for these values
        std::vector<unsigned char> inBuf;
        IMessageMetadata* format = oIn.Get();
        void* input = nullptr;
        // The message prepared in the constructor is used when it can take the values; otherwise
        // buildInput describes a new one for this run.
        if (oInMessage.Fill(fParams)) {
            format = oInMessage.Format();
            input = const_cast<unsigned char*>(oInMessage.Data());
        } else {
            if (!buildInput(fParams, inMeta, inBuf, fError))
                return false;
            format = inMeta.Get();
            input = inBuf.empty() ? nullptr : inBuf.data();
        }
        const bool select = oType == isc_info_sql_stmt_select || oType == isc_info_sql_stmt_select_for_upd;
        if (select) {
            oCursor.Reset(oStmt->openCursor(&st, oTra, format, input, oOut.Get(), 0));
        } else {
            // A statement that is not a select but has output columns, such as INSERT with
            // RETURNING, delivers its one row straight into oOutBuf. oSingleton marks that row as
            // waiting for Fetch.
            oStmt->execute(&st, oTra, format, input, oOut.Get(), oColumns.empty() ? nullptr : oOutBuf.data());
            oSingleton = !st.Failed() && !oColumns.empty();
        }
        if (st.Failed()) {
            fError = st.Text();
            return false;
        }
        if (!select) {
            // A separate status, so that failing to get the count does not turn a statement that
            // has already run into an error.
            TStatus st2;
            oAffected = qint64(oStmt->getAffectedRecords(&st2));
        }
        return true;
    }

    const std::vector<TColumnInfo>& Columns() const override { return oColumns; }

    // Returns false both at the end of the rows and on an error; only an error writes fError, so
    // the caller should pass it in empty to tell them apart.
    bool Fetch(QString& fError) override {
        // The row is already in the buffer. Clearing the flag makes the next call return false,
        // because no cursor is open.
        if (oSingleton) {
            oSingleton = false;
            return true;
        }
        if (!oCursor)
            return false;
        TStatus st;
        const int r = oCursor->fetchNext(&st, oOutBuf.data());
        if (st.Failed()) {
            fError = st.Text();
            return false;
        }
        return r == IStatus::RESULT_OK;
    }

    // The null indicator is a short that is nonzero for null. The other getters do not look at it,
    // so ask here first; they also need a row that Fetch has delivered and a column index in
    // range.
    bool IsNull(int c) const override {
        return *reinterpret_cast<const short*>(&oOutBuf[oNullOffsets[c]]) != 0;
    }

    // Drops decimals instead of rounding: 12345 with scale -2 gives 123. Text columns are trimmed
    // before parsing because CHAR values are padded with blanks, and text that is not a number
    // gives 0.
    qint64 Int(int c) const override {
        const unsigned char* p = &oOutBuf[oOffsets[c]];
        switch (oTypes[c]) {
        case SQL_SHORT:
            return scaled(*reinterpret_cast<const short*>(p), c);
        case SQL_LONG:
            return scaled(*reinterpret_cast<const ISC_LONG*>(p), c);
        case SQL_INT64:
            return scaled(*reinterpret_cast<const ISC_INT64*>(p), c);
        case SQL_BOOLEAN:
            return *p != 0;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return qint64(Float(c));
        default:
            return Text(c).trimmed().toLongLong();
        }
    }

    double Float(int c) const override {
        const unsigned char* p = &oOutBuf[oOffsets[c]];
        double v = 0;
        switch (oTypes[c]) {
        case SQL_FLOAT:
            return *reinterpret_cast<const float*>(p);
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return *reinterpret_cast<const double*>(p);
        case SQL_SHORT:
            v = *reinterpret_cast<const short*>(p);
            break;
        case SQL_LONG:
            v = *reinterpret_cast<const ISC_LONG*>(p);
            break;
        case SQL_INT64:
            v = double(*reinterpret_cast<const ISC_INT64*>(p));
            break;
        default:
            return Text(c).trimmed().toDouble();
        }
        // Divides by ten once per decimal place: scale -2 turns 12345 into 1234.5 and then 123.45.
        for (int s = oScales[c]; s < 0; ++s)
            v /= 10.0;
        return v;
    }

    // Gives numbers with a scale exactly that many decimals, so 12350 with scale -2 reads
    // "123.50". CHAR values keep their padding blanks. The default branch serves dates and times,
    // going through Stamp and the column's type.
    QString Text(int c) const override {
        const unsigned char* p = &oOutBuf[oOffsets[c]];
        switch (oTypes[c]) {
        case SQL_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(rawLength(c)));
        case SQL_VARYING: {
            // A VARYING value starts with a two-byte length, and its text follows at p + 2.
            const unsigned short len = *reinterpret_cast<const unsigned short*>(p);
            return QString::fromUtf8(reinterpret_cast<const char*>(p + 2), len);
        }
        case SQL_BLOB:
            return QString::fromUtf8(Bytes(c));
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return QString::number(Float(c), 'g', 15);
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            return oScales[c] < 0 ? QString::number(Float(c), 'f', -oScales[c]) : QString::number(Int(c));
        case SQL_BOOLEAN:
            return *p ? QStringLiteral("1") : QStringLiteral("0");
        default:
            return StampToVariant(oColumns[size_t(c)].Type, Stamp(c)).toString();
        }
    }

    // For character columns the view points into the row buffer, so it holds until the next Fetch
    // or Execute. For other types it points to oScratch, which the next such call on any column
    // overwrites. Copy the bytes if they are needed longer.
    QByteArrayView Utf8(int c) const override {
        const unsigned char* p = &oOutBuf[oOffsets[c]];
        switch (oTypes[c]) {
        case SQL_TEXT:
            return QByteArrayView(reinterpret_cast<const char*>(p), qsizetype(rawLength(c)));
        case SQL_VARYING:
            return QByteArrayView(reinterpret_cast<const char*>(p + 2),
                                  *reinterpret_cast<const unsigned short*>(p));
        default:
            oScratch = Bytes(c);
            return oScratch;
        }
    }

    // Text calls this for blobs and this calls Text for numbers and dates. The two do not loop,
    // because each handles directly the types the other sends to it.
    QByteArray Bytes(int c) const override {
        const unsigned char* p = &oOutBuf[oOffsets[c]];
        switch (oTypes[c]) {
        case SQL_TEXT:
            return QByteArray(reinterpret_cast<const char*>(p), qsizetype(rawLength(c)));
        case SQL_VARYING:
            return QByteArray(reinterpret_cast<const char*>(p + 2),
                              *reinterpret_cast<const unsigned short*>(p));
        case SQL_BLOB:
            return readBlob(*reinterpret_cast<const ISC_QUAD*>(p));
        default:
            return Text(c).toUtf8();
        }
    }

    // Milliseconds counted from Julian day 0, or from midnight for a plain time. Other types give
    // 0.
    qint64 Stamp(int c) const override {
        const unsigned char* p = &oOutBuf[oOffsets[c]];
        switch (oTypes[c]) {
        case SQL_TIMESTAMP: {
            const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
            // The library counts time in ten-thousandths of a second, hence the division by 10.
            // Noon on day 0 (1858-11-17) has time 432000000, so the result is 2400001 * 86400000 +
            // 43200000 = 207360129600000.
            return (qint64(ts->timestamp_date) + kMjdToJulian) * kMsPerDay + qint64(ts->timestamp_time) / 10;
        }
        case SQL_TYPE_DATE:
            return (qint64(*reinterpret_cast<const ISC_DATE*>(p)) + kMjdToJulian) * kMsPerDay;
        case SQL_TYPE_TIME:
            return qint64(*reinterpret_cast<const ISC_TIME*>(p)) / 10;
        default:
            return 0;
        }
    }

    // May be called at any time, also with nothing open. It also drops a RETURNING row that has
    // not been fetched.
    void CloseCursor() override {
        oSingleton = false;
        if (oCursor) {
            TStatus st;
            oCursor->close(&st);
            oCursor.Ended(!st.Failed());
        }
    }

    qint64 RowsAffected() const override { return oAffected; }

private:
    template <typename T> qint64 scaled(T v, int c) const {
        qint64 r = qint64(v);
        for (int s = oScales[c]; s < 0; ++s)
            r /= 10;
        return r;
    }

    unsigned rawLength(int c) const { return oLengths[size_t(c)]; }

    // Opens the blob in the transaction of the last Execute, so it must be read before that
    // transaction ends. If the blob cannot be opened the result is empty; if reading stops on an
    // error, it is what was read up to then.
    QByteArray readBlob(ISC_QUAD fId) const {
        QByteArray out;
        TStatus st;
        TFbRef<IBlob> blob(oConn->Attachment()->openBlob(&st, oTra, &fId, 0, nullptr));
        if (st.Failed())
            return out;
        char buf[32768];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(&st, sizeof(buf), buf, &got);
            if (st.Failed())
                break;
            // RESULT_SEGMENT means the segment was larger than the buffer and more of it follows.
            // A segment of 50000 bytes arrives as 32768 with RESULT_SEGMENT and then 17232 with
            // RESULT_OK.
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                out.append(buf, got);
            else
                break;
        }
        // Cleared so that Ended judges the close alone, not an earlier read error.
        st.Clear();
        blob->close(&st);
        blob.Ended(!st.Failed());
        return out;
    }

    // Stores fData as a new blob in oTra and returns its id in fId. The statement that uses the id
    // must run in the same transaction, as Execute arranges. Empty data makes a blob without
    // segments.
    bool writeBlob(const QByteArray& fData, ISC_QUAD& fId, QString& fError) {
        TStatus st;
        TFbRef<IBlob> blob(oConn->Attachment()->createBlob(&st, oTra, &fId, 0, nullptr));
        if (st.Failed()) {
            fError = st.Text();
            return false;
        }
        const qsizetype chunk = 32768;
        // Written in pieces because a segment has a limited size: 70000 bytes go out as 32768,
        // 32768 and 4464. The loop stops at the first failed piece.
        for (qsizetype pos = 0; pos < fData.size() && !st.Failed(); pos += chunk) {
            const qsizetype n = std::min(chunk, fData.size() - pos);
            blob->putSegment(&st, unsigned(n), fData.constData() + pos);
        }
        if (st.Failed()) {
            fError = st.Text();
            st.Clear();
            // Cancel discards the unfinished blob, whereas close would keep it.
            blob->cancel(&st);
            blob.Ended(!st.Failed());
            return false;
        }
        blob->close(&st);
        const bool closed = !st.Failed();
        if (!closed)
            fError = st.Text();
        blob.Ended(closed);
        return closed;
    }

    // Builds an input message typed after the values (the engine converts
    // them to the parameters' own types).
    bool buildInput(const std::vector<TBoundValue>& fParams, TFbRef<IMessageMetadata>& fMeta,
                    std::vector<unsigned char>& fBuf, QString& fError) {
        // Works in two passes: the first describes each parameter to the builder and keeps its
        // converted value, the second copies the values in. They cannot be merged, since offsets
        // are known only once the whole message is described. Blobs are written in the second
        // pass, so a failed description creates none.
        TStatus st;
        const unsigned n = oIn ? oIn->getCount(&st) : 0;
        // Without parameters fMeta and fBuf stay empty, and Execute passes null for both.
        if (n == 0)
            return true;
        TFbRef<IMetadataBuilder> b(oIn->getBuilder(&st));
        if (st.Failed()) {
            fError = st.Text();
            return false;
        }
        struct TPrepared {
            unsigned Type;
            QByteArray Bytes;
            qint64 I = 0;
            double D = 0;
            bool Null = true;
        };
        std::vector<TPrepared> vals(n);
        const int textCharset = oConn->Unicode() ? kCharsetUtf8 : kCharsetNone;
        for (unsigned i = 0; i < n; ++i) {
            TPrepared& p = vals[i];
            const unsigned target = oIn->getType(&st, i) & ~1u;
            // The statement decides the count: missing values are sent as null and surplus ones
            // are ignored.
            const QVariant v = i < fParams.size() ? fParams[i].Value : QVariant();
            const bool blob = (i < fParams.size() && fParams[i].Blob) || target == SQL_BLOB;
            p.Null = !v.isValid() || v.isNull();
            p.Type = target;
            if (p.Null) {
                // Only the nullable bit is set; length, scale and character set stay as the
                // parameter's own, which the builder started from.
                b->setType(&st, i, target | 1);
                continue;
            }
            const int tid = v.typeId();
            // A value goes as a blob when it is marked so or when the parameter is one. The
            // message carries only the blob's id, hence the length of an ISC_QUAD.
            if (blob) {
                p.Type = SQL_BLOB;
                p.Bytes = tid == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
                b->setType(&st, i, SQL_BLOB | 1);
                b->setLength(&st, i, sizeof(ISC_QUAD));
                b->setSubType(&st, i, target == SQL_BLOB ? oIn->getSubType(&st, i) : 0);
                b->setCharSet(&st, i, target == SQL_BLOB ? oIn->getCharSet(&st, i) : 0);
            } else if (tid == QMetaType::Bool && target == SQL_BOOLEAN) {
                p.I = v.toBool();
                b->setType(&st, i, SQL_BOOLEAN | 1);
                b->setLength(&st, i, 1);
            } else if (tid == QMetaType::Bool || tid == QMetaType::Int || tid == QMetaType::LongLong ||
                       tid == QMetaType::UInt || tid == QMetaType::ULongLong || tid == QMetaType::Short ||
                       tid == QMetaType::UShort || tid == QMetaType::Long || tid == QMetaType::ULong) {
                p.Type = SQL_INT64;
                p.I = v.toLongLong();
                b->setType(&st, i, SQL_INT64 | 1);
                b->setLength(&st, i, sizeof(ISC_INT64));
                // The builder starts from the parameter's description, so a NUMERIC(9,2) target
                // brings scale -2. Without this reset the integer 5 would be taken as 0.05.
                b->setScale(&st, i, 0);
            } else if (tid == QMetaType::Double || tid == QMetaType::Float) {
                p.Type = SQL_DOUBLE;
                p.D = v.toDouble();
                b->setType(&st, i, SQL_DOUBLE | 1);
                b->setLength(&st, i, sizeof(double));
                b->setScale(&st, i, 0);
            } else if (tid == QMetaType::QDateTime || tid == QMetaType::QDate || tid == QMetaType::QTime) {
                p.Type = tid == QMetaType::QDate   ? SQL_TYPE_DATE
                         : tid == QMetaType::QTime ? SQL_TYPE_TIME
                                                   : SQL_TIMESTAMP;
                p.I = VariantToStamp(v);
                b->setType(&st, i, p.Type | 1);
                // ISC_DATE and ISC_TIME are both four bytes, so one size serves dates and times.
                b->setLength(&st, i, p.Type == SQL_TIMESTAMP ? sizeof(ISC_TIMESTAMP) : sizeof(ISC_DATE));
                b->setScale(&st, i, 0);
            } else {
                p.Type = SQL_VARYING;
                p.Bytes = tid == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
                b->setType(&st, i, SQL_VARYING | 1);
                // The declared length is at least 1, so an empty string gets a valid field; its
                // real length of 0 goes into the count in front of the text.
                b->setLength(&st, i, unsigned(std::max<qsizetype>(p.Bytes.size(), 1)));
                // Byte arrays are sent without a character set, so that their bytes are not
                // converted as text.
                b->setCharSet(&st, i, tid == QMetaType::QByteArray ? kCharsetNone : textCharset);
                b->setScale(&st, i, 0);
            }
            if (st.Failed())
                break;
        }
        if (!st.Failed())
            fMeta.Reset(b->getMetadata(&st));
        b.Reset();
        if (st.Failed()) {
            fError = st.Text();
            return false;
        }
        fBuf.assign(fMeta->getMessageLength(&st), 0);
        for (unsigned i = 0; i < n; ++i) {
            const TPrepared& p = vals[i];
            // The pointer stays good because fBuf is not resized after the assign above.
            unsigned char* d = &fBuf[fMeta->getOffset(&st, i)];
            *reinterpret_cast<short*>(&fBuf[fMeta->getNullOffset(&st, i)]) = p.Null ? -1 : 0;
            if (p.Null)
                continue;
            switch (p.Type) {
            case SQL_BLOB: {
                ISC_QUAD id;
                if (!writeBlob(p.Bytes, id, fError)) {
                    fMeta.Reset();
                    return false;
                }
                std::memcpy(d, &id, sizeof(id));
                break;
            }
            case SQL_BOOLEAN:
                *d = p.I ? 1 : 0;
                break;
            case SQL_INT64:
                *reinterpret_cast<ISC_INT64*>(d) = p.I;
                break;
            case SQL_DOUBLE:
                *reinterpret_cast<double*>(d) = p.D;
                break;
            case SQL_TIMESTAMP:
                *reinterpret_cast<ISC_TIMESTAMP*>(d) = ToIscTimestamp(p.I);
                break;
            case SQL_TYPE_DATE:
                *reinterpret_cast<ISC_DATE*>(d) = ToIscDate(p.I);
                break;
            case SQL_TYPE_TIME:
                *reinterpret_cast<ISC_TIME*>(d) = ToIscTime(p.I);
                break;
            case SQL_VARYING:
                *reinterpret_cast<unsigned short*>(d) = static_cast<unsigned short>(p.Bytes.size());
                // The text follows its two-byte count: "abc" is stored as the count 3 and then
                // three bytes.
                std::memcpy(d + 2, p.Bytes.constData(), size_t(p.Bytes.size()));
                break;
            default:
                break;
            }
        }
        return true;
    }

    TConnection* oConn;
    TFbRef<Firebird::IStatement> oStmt;
    bool oWrite;
    unsigned oType = 0;
    TFbRef<IMessageMetadata> oIn;
    TInputMessage oInMessage; // oIn's message, when the values fit it
    TFbRef<IMessageMetadata> oOut;
    // This vector and the five below it are filled together in the constructor, one entry per
    // output column, and share the column index.
    std::vector<TColumnInfo> oColumns;
    std::vector<unsigned> oTypes;
    std::vector<int> oScales;
    std::vector<unsigned> oOffsets;
    std::vector<unsigned> oLengths;
    std::vector<unsigned> oNullOffsets;
    std::vector<unsigned char> oOutBuf;
    mutable QByteArray oScratch; // text of a blob or a converted value
    // Borrowed, not released here. Execute sets it, and blobs are read and written in it.
    ITransaction* oTra = nullptr; // the connection's
    TFbRef<IResultSet> oCursor;
    bool oSingleton = false;
    qint64 oAffected = -1;
};

// Leaves fTra empty whatever happens, unlike TConnection::Commit, which keeps a transaction whose
// commit failed. A failed commit is followed by a rollback, and the error text is not passed on.
void endTransaction(TFbRef<ITransaction>& fTra, bool fCommit) {
    if (!fTra)
        return;
    TStatus st;
    if (fCommit)
        fTra->commit(&st);
    else
        fTra->rollback(&st);
    if (st.Failed()) {
        // Cleared so that Ended sees the outcome of this last rollback: if it worked the reference
        // is already gone, otherwise it is released.
        st.Clear();
        fTra->rollback(&st);
    }
    fTra.Ended(!st.Failed());
}

// For an attachment made only to create or set up a database: true when
// fStatus (of the call that made fAttachment) shows no error, after
// detaching it; else the error in fError.
bool detachAfter(TStatus& fStatus, IAttachment* fAttachment, QString& fError) {
    TFbRef<IAttachment> att(fAttachment);
    if (fStatus.Failed()) {
        fError = fStatus.Text();
        return false;
    }
    att->detach(&fStatus);
    att.Ended(!fStatus.Failed());
    return true;
}

} // namespace

// ---- connection ---------------------------------------------------------------

TConnection::~TConnection() {
    Close();
}

std::unique_ptr<TConnection> TConnection::Open(const QString& fPath, const QString& fUser,
                                               const QString& fPassword, bool fUnicode, QString& fError,
                                               int fPageBuffers, int fConnectTimeout, bool* fMissing) {
    if (fMissing)
        *fMissing = false;
    // Called before the first TStatus, whose constructor reaches the library through Master, so
    // that a failure is reported in fError.
    if (!quorvel::EnsureFirebirdRoot(&fError))
        return nullptr;
    TStatus st;
    TXpb dpb(IXpbBuilder::DPB);
    dpb.Str(isc_dpb_user_name, fUser.toUtf8());
    if (!fPassword.isEmpty())
        dpb.Str(isc_dpb_password, fPassword.toUtf8());
    // The connection's character set: with UTF8 the engine converts text to and from UTF-8, with
    // NONE it passes the bytes through unconverted.
    dpb.Str(isc_dpb_lc_ctype, fUnicode ? QByteArrayLiteral("UTF8") : QByteArrayLiteral("NONE"));
    if (fPageBuffers > 0)
        dpb.Int(isc_dpb_num_buffers, fPageBuffers);
    if (fConnectTimeout > 0)
        dpb.Int(isc_dpb_connect_timeout, fConnectTimeout);
    TFbRef<IAttachment> att(
        dispatcher()->attachDatabase(&st, toPath(fPath).constData(), dpb.Length(), dpb.Buffer()));
    if (st.Failed()) {
        // The two I/O codes say only that opening failed, which a denied permission causes too.
        // The errno, or the server's text, narrows it to a file that does not exist.
        fError = st.Text();
        // "I/O error during open": the server (or the engine) found no such file.
        if (fMissing)
            // (A server sends the system's reason as text.)
            *fMissing = st.Has(isc_io_error) && st.Has(isc_io_open_err) &&
                        (st.Has(ENOENT, isc_arg_unix) || fError.contains(QStringLiteral("No such file")));
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<TConnection> c(new TConnection());
    c->oAttachment = std::move(att);
    c->oUnicode = fUnicode;
    return c;
}

bool TConnection::CreateDatabase(const QString& fPath, const QString& fUser, const QString& fPassword,
                                 QString& fError, int fConnectTimeout, bool fForcedWrites) {
    if (!quorvel::EnsureFirebirdRoot(&fError))
        return false;
    TStatus st;
    TXpb dpb(IXpbBuilder::DPB);
    dpb.Str(isc_dpb_user_name, fUser.toUtf8());
    if (!fPassword.isEmpty())
        dpb.Str(isc_dpb_password, fPassword.toUtf8());
    dpb.Int(isc_dpb_page_size, 16384);
    dpb.Int(isc_dpb_sql_dialect, 3);
    dpb.Str(isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"));
    dpb.Str(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    if (fConnectTimeout > 0)
        dpb.Int(isc_dpb_connect_timeout, fConnectTimeout);
    if (!fForcedWrites)
        dpb.Int(isc_dpb_force_write, 0);
    // The create call is an argument, so it has run and filled st before detachAfter looks at it.
    return detachAfter(st, dispatcher()->createDatabase(&st, toPath(fPath).constData(), dpb.Length(), dpb.Buffer()),
                       fError);
}

bool TConnection::SetForcedWrites(const QString& fPath, const QString& fUser, const QString& fPassword,
                                  bool fOn, QString& fError) {
    TStatus st;
    TXpb dpb(IXpbBuilder::DPB);
    dpb.Str(isc_dpb_user_name, fUser.toUtf8());
    if (!fPassword.isEmpty())
        dpb.Str(isc_dpb_password, fPassword.toUtf8());
    dpb.Int(isc_dpb_force_write, fOn ? 1 : 0);
    return detachAfter(st, dispatcher()->attachDatabase(&st, toPath(fPath).constData(), dpb.Length(), dpb.Buffer()),
                       fError);
}

// Switching on closes the read side, since Transaction sends reads to the write side from then on.
// Switching off commits what the batch wrote; setting the present state again commits nothing.
void TConnection::SetBatch(bool fOn, QString& fError) {
    if (fOn && !oBatch) {
        // Reads that follow must see the rows the batch writes.
        endTransaction(oRead, true);
    }
    const bool wasOn = oBatch;
    // Must come before the Commit below, which returns at once without committing while oBatch is
    // true.
    oBatch = fOn;
    if (wasOn && !fOn)
        Commit(true, fError);
}

bool TConnection::FlushBatch(QString& fError) {
    if (!oBatch)
        return true;
    // Lifted for a moment so that Commit really commits. Batch mode goes on afterwards even if
    // that failed, with the write transaction still open; after a success the next Transaction
    // call starts a new one.
    oBatch = false;
    const bool ok = Commit(true, fError);
    oBatch = true;
    return ok;
}

// One transaction per side is shared by all statements of the connection, so ending it affects
// each of them. The returned pointer stays owned by the connection.
ITransaction* TConnection::Transaction(bool fWrite, QString& fError) {
    if (oBatch)
        fWrite = true;
    TFbRef<ITransaction>& tra = fWrite ? oWrite : oRead;
    if (tra)
        return tra.Get();
    TStatus st;
    TXpb tpb(IXpbBuilder::TPB);
    if (fWrite) {
        tpb.Tag(isc_tpb_write);
        tpb.Tag(isc_tpb_read_committed);
        tpb.Tag(isc_tpb_rec_version);
        tpb.Tag(isc_tpb_wait);
        // A write that meets another transaction's lock waits up to 30 seconds before failing; the
        // read side below uses nowait and does not wait.
        tpb.Int(isc_tpb_lock_timeout, 30);
    } else {
        tpb.Tag(isc_tpb_read);
        tpb.Tag(isc_tpb_read_committed);
        tpb.Tag(isc_tpb_rec_version);
        tpb.Tag(isc_tpb_nowait);
    }
    tra.Reset(oAttachment->startTransaction(&st, tpb.Length(), tpb.Buffer()));
    if (st.Failed()) {
        fError = st.Text();
        tra.Reset();
    }
    return tra.Get();
}

// Starts a transaction if none is open, and leaves it open even when preparing fails, so the
// caller still has to commit or roll back. Type and column data are fetched along with the
// statement, ready for the TFbStatement constructor.
std::unique_ptr<IStatement> TConnection::Prepare(const QString& fSQL, bool fWrite, QString& fError) {
    ITransaction* tra = Transaction(fWrite, fError);
    if (!tra)
        return nullptr;
    TStatus st;
    const QByteArray sql = fSQL.toUtf8();
    TFbRef<Firebird::IStatement> stmt(oAttachment->prepare(&st, tra, unsigned(sql.size()), sql.constData(), 3,
                                                           Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    if (st.Failed()) {
        fError = st.Text();
        return nullptr;
    }
    return std::make_unique<TFbStatement>(this, std::move(stmt), fWrite);
}

bool TConnection::Commit(bool fWrite, QString& fError) {
    if (oBatch)
        return true; // at the end of the batch
    TFbRef<ITransaction>& tra = fWrite ? oWrite : oRead;
    // Nothing was started on this side, so there is nothing to commit and that counts as success.
    if (!tra)
        return true;
    TStatus st;
    tra->commit(&st);
    if (st.Failed()) {
        fError = st.Text();
        return false; // still open: the caller may roll it back
    }
    tra.Ended(true);
    return true;
}

// Takes effect in batch mode too, where rolling back the write side discards all that was written
// since the last flush.
void TConnection::Rollback(bool fWrite) {
    endTransaction(fWrite ? oWrite : oRead, false);
}

bool TConnection::InTransaction(bool fWrite) const {
    return static_cast<bool>(fWrite ? oWrite : oRead);
}

// Commits open work, a pending batch included, and the destructor does the same; call Rollback
// first to discard it. The transactions end before the detach because Firebird refuses to detach
// while one is active. A second call finds empty holders and does nothing.
void TConnection::Close() {
    endTransaction(oRead, true);
    endTransaction(oWrite, true);
    if (oAttachment) {
        TStatus st;
        oAttachment->detach(&st);
        oAttachment.Ended(!st.Failed());
    }
}

bool TConnection::Drop(QString& fError) {
    endTransaction(oRead, false);
    endTransaction(oWrite, false);
    if (!oAttachment)
        return false;
    TStatus st;
    // On success the attachment goes with the database. On failure it is kept, so Close can still
    // detach it.
    oAttachment->dropDatabase(&st);
    if (st.Failed()) {
        fError = st.Text();
        return false;
    }
    oAttachment.Ended(true);
    return true;
}

} // namespace quorvel::db::fb
