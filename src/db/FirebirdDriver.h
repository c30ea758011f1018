#pragma once
// Internal: the Firebird 3 client library behind IDriver (OO API of
// firebird/Interface.h).
#include "DBDriver.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>

namespace quorvel::db::fb {

// Character sets and dates as the client library's messages hold them.
inline constexpr int kCharsetNone = 0;
inline constexpr int kCharsetOctets = 1;
inline constexpr int kCharsetUnicodeFss = 3;
inline constexpr int kCharsetUtf8 = 4;
inline constexpr qint64 kMsPerDay = 86400000;
inline constexpr qint64 kMjdToJulian = 2400001; // ISC_DATE counts days from 1858-11-17

// Milliseconds of a stamp (VariantToStamp) as a message's date, time and timestamp.
inline ISC_DATE ToIscDate(qint64 fMs) {
    return ISC_DATE(fMs / kMsPerDay - kMjdToJulian);
}
inline ISC_TIME ToIscTime(qint64 fMs) {
    return ISC_TIME((fMs % kMsPerDay) * 10);
}
inline ISC_TIMESTAMP ToIscTimestamp(qint64 fMs) {
    return ISC_TIMESTAMP{ToIscDate(fMs), ToIscTime(fMs)};
}

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// One reference to an interface object of the client library, released when
// the holder goes (an early return or an exception included). The calls that
// end an object (free, close, commit, rollback, detach, cancel) release it
// themselves when they succeed: Ended(true) then forgets it; after a failed
// one, Ended(false) releases it.
template <typename T> class TFbRef {
public:
    TFbRef() = default;
    explicit TFbRef(T* fObject) noexcept : oObject(fObject) {}
    ~TFbRef() { Reset(); }
    TFbRef(TFbRef&& fOther) noexcept : oObject(std::exchange(fOther.oObject, nullptr)) {}
    TFbRef& operator=(TFbRef&& fOther) noexcept {
        if (this != &fOther) {
            Reset();
            oObject = std::exchange(fOther.oObject, nullptr);
        }
        return *this;
    }
    TFbRef(const TFbRef&) = delete;
    TFbRef& operator=(const TFbRef&) = delete;

    T* Get() const noexcept { return oObject; }
    T* operator->() const noexcept { return oObject; }
    explicit operator bool() const noexcept { return oObject != nullptr; }
    // Releases the object held, if any, and holds fObject.
    void Reset(T* fObject = nullptr) noexcept {
        if (oObject)
            oObject->release();
        oObject = fObject;
    }
    void Ended(bool fSucceeded) noexcept {
        if (fSucceeded)
            oObject = nullptr;
        else
            Reset();
    }

private:
    T* oObject = nullptr;
};

// A status object with its checking wrapper; text of the error on failure.
class TStatus {
public:
    TStatus() : oStatus(Master()->getStatus()), oWrapper(oStatus) {}
    ~TStatus() { oStatus->dispose(); }
    TStatus(const TStatus&) = delete;
    TStatus& operator=(const TStatus&) = delete;
    Firebird::CheckStatusWrapper* operator&() { return &oWrapper; }
    bool Failed() const { return (oWrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    QString Text();
    // Whether the status holds fCode as an argument of kind fKind
    // (isc_arg_gds: an error code, isc_arg_unix: an errno...).
    bool Has(long fCode, intptr_t fKind = 1 /* isc_arg_gds */);
    void Clear() { oWrapper.init(); }

private:
    Firebird::IStatus* oStatus;
    Firebird::CheckStatusWrapper oWrapper;
};

// A parameter block built with IXpbBuilder.
class TXpb {
public:
    explicit TXpb(unsigned fKind, const unsigned char* fBuffer = nullptr, unsigned fLength = 0);
    ~TXpb();
    TXpb(const TXpb&) = delete;
    TXpb& operator=(const TXpb&) = delete;
    void Tag(unsigned char fTag);
    void Int(unsigned char fTag, int fValue);
    void Str(unsigned char fTag, const QByteArray& fValue);
    unsigned Length();
    const unsigned char* Buffer();

private:
    TStatus oStatus;
    Firebird::IXpbBuilder* oBuilder = nullptr;
};

// An attachment with its read and write transactions.
class TConnection : public IDriver {
public:
    ~TConnection() override;
    // fPassword is sent only when not empty; fPageBuffers, the page cache
    // asked for, only when above 0 (a database whose header sets its page
    // buffers keeps them).
    // fConnectTimeout: seconds a server may take to answer (0: the
    // client's default). fMissing, when given, tells whether the failure was
    // a database file that does not exist.
    static std::unique_ptr<TConnection> Open(const QString& fPath, const QString& fUser,
                                             const QString& fPassword, bool fUnicode, QString& fError,
                                             int fPageBuffers = 0, int fConnectTimeout = 0,
                                             bool* fMissing = nullptr);
    // fForcedWrites false: the database is made without synchronous writes
    // (SetForcedWrites turns them on again).
    static bool CreateDatabase(const QString& fPath, const QString& fUser, const QString& fPassword,
                               QString& fError, int fConnectTimeout = 0, bool fForcedWrites = true);
    static bool SetForcedWrites(const QString& fPath, const QString& fUser, const QString& fPassword,
                                bool fOn, QString& fError);

    std::unique_ptr<IStatement> Prepare(const QString& fSQL, bool fWrite, QString& fError) override;
    bool Commit(bool fWrite, QString& fError) override;
    void Rollback(bool fWrite) override;
    bool InTransaction(bool fWrite) const override;

    Firebird::IAttachment* Attachment() const { return oAttachment.Get(); }
    // The transaction of a side, started when needed (nullptr on error).
    Firebird::ITransaction* Transaction(bool fWrite, QString& fError);
    bool Unicode() const { return oUnicode; }
    // Batch mode: reads run on the write transaction (they see what the batch
    // wrote) and commits asked for by statements are put off until
    // FlushBatch or the end of the batch, which commit for real.
    void SetBatch(bool fOn, QString& fError);
    bool Batch() const { return oBatch; }
    bool FlushBatch(QString& fError);
    // Ends both transactions with commit and detaches.
    void Close();
    // Rolls both transactions back and deletes the database.
    bool Drop(QString& fError);

private:
    TConnection() = default;
    TFbRef<Firebird::IAttachment> oAttachment;
    TFbRef<Firebird::ITransaction> oRead;
    TFbRef<Firebird::ITransaction> oWrite;
    bool oUnicode = true;
    bool oBatch = false;
};

} // namespace quorvel::db::fb
