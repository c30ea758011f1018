/*
 * Turns Firebird's one-shot event notifications into repeated signals and handler calls on the
 * alerter's own thread. Start builds a parameter block with zero counts from the names, and rearm
 * queues it; the client library later calls the callback, which posts the raw counts to deliver.
 * That method compares them with the previous block, queues a new registration and reports the
 * increases. A generation number, raised by both Start and Stop, makes deliveries left over from
 * an earlier run be ignored. The alerter enters itself in its connection's list and leaves it when
 * destroyed, unless the connection went first.
 */
#include "DBEventAlerter.h"

#include "DBFirebirdIBDAC.h"
#include "FirebirdDriver.h"
#include "LogDebug.h"

#include <QMutex>
#include <QPointer>

#include <atomic>

using namespace Firebird;
using quorvel::db::fb::TStatus;

namespace {

// Receives deliveries on the client library's thread and queues them to the
// alerter's thread.
class TEventCallback : public IEventCallbackImpl<TEventCallback, CheckStatusWrapper> {
public:
    TEventCallback(TDBEventAlerter* fTarget, quint64 fGeneration)
        : oTarget(fTarget), oGeneration(fGeneration) {}
    void addRef() override { ++oRefs; }
    int release() override {
        if (--oRefs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    void eventCallbackFunction(unsigned length, const ISC_UCHAR* events) override {
        const QByteArray data(reinterpret_cast<const char*>(events), qsizetype(length));
        // The lock is held over both the check and the posting, so once Detach has returned, no
        // delivery can still reach the target and it may be destroyed.
        QMutexLocker lock(&oLock);
        if (oTarget)
            QMetaObject::invokeMethod(oTarget, "deliver", Qt::QueuedConnection, Q_ARG(quint64, oGeneration),
                                      Q_ARG(QByteArray, data));
    }
    void Detach() {
        QMutexLocker lock(&oLock);
        oTarget = nullptr;
    }

private:
    // Starts at one for the alerter's own reference, which Stop, deliver or a failed rearm gives
    // up.
    std::atomic<int> oRefs{1};
    QMutex oLock;
    TDBEventAlerter* oTarget;
    quint64 oGeneration;
};

// Event parameter block: version 1, then per name its length, the name and
// a 4-byte count.
QByteArray buildBlock(const QStringList& fNames) {
    QByteArray b(1, char(1));
    for (const QString& n : fNames) {
        // The length field is one byte, hence the cut at 255 bytes. The single name AB gives 01 02
        // 41 42 00 00 00 00.
        const QByteArray name = n.toUtf8().left(255);
        b.append(char(name.size()));
        b.append(name);
        b.append(4, char(0));
    }
    return b;
}

// Counts of a block, in name order.
std::vector<quint32> countsOf(const QByteArray& fBlock) {
    std::vector<quint32> out;
    qsizetype i = 1;
    // Index 0 is the version byte. For the single name AB, length 2 moves i from 1 to 4, where the
    // count starts. A truncated block ends the loop with fewer counts.
    while (i < fBlock.size()) {
        const int len = quint8(fBlock[i]);
        i += 1 + len;
        if (i + 4 > fBlock.size())
            break;
        const auto* p = reinterpret_cast<const quint8*>(fBlock.constData() + i);
        // Counts are little-endian whatever the machine: bytes 1, 1, 0, 0 read as 257.
        out.push_back(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        i += 4;
    }
    return out;
}

} // namespace

struct TDBEventAlerter::TImpl {
    TEventCallback* Callback = nullptr;
    IEvents* Events = nullptr;
    QByteArray Block;
    quint64 Generation = 0;
    bool Active = false;
    bool Baseline = false; // the first delivery only reports the current counts
};

TDBEventAlerter::TDBEventAlerter(TDBFirebirdIBDAC* fDB, QObject* fParent)
    : QObject(fParent), d(std::make_unique<TImpl>()), oDB(fDB) {
    if (oDB)
        oDB->oAlerters.push_back(this);
}

TDBEventAlerter::~TDBEventAlerter() {
    Stop();
    if (oDB)
        std::erase(oDB->oAlerters, this);
}

void TDBEventAlerter::detachFromConnection() {
    Stop();
    // Keeps the destructor from reaching into the list of a connection that no longer exists.
    oDB = nullptr;
}

void TDBEventAlerter::SetEvents(const QStringList& fEvents) {
    oEvents.clear();
    for (const QString& e : fEvents)
        AddEvent(e);
}

// Blank and duplicate names are dropped. Only the list changes: a running registration keeps its
// block until the next Start.
void TDBEventAlerter::AddEvent(const QString& fEvent) {
    const QString e = fEvent.trimmed();
    if (!e.isEmpty() && !oEvents.contains(e))
        oEvents.append(e);
}

void TDBEventAlerter::ClearEvents() {
    oEvents.clear();
}

bool TDBEventAlerter::Active() const {
    return d->Active;
}

bool TDBEventAlerter::rearm() {
    auto* conn = oDB ? static_cast<quorvel::db::fb::TConnection*>(oDB->Driver()) : nullptr;
    if (!conn)
        return false;
    d->Callback = new TEventCallback(this, d->Generation);
    TStatus st;
    d->Events = conn->Attachment()->queEvents(&st, d->Callback, unsigned(d->Block.size()),
                                              reinterpret_cast<const unsigned char*>(d->Block.constData()));
    if (st.Failed()) {
        quorvel::DebugTrace(QStringLiteral("Event registration failed: ") + st.Text());
        d->Callback->Detach();
        d->Callback->release();
        d->Callback = nullptr;
        d->Events = nullptr;
        return false;
    }
    return true;
}

bool TDBEventAlerter::Start() {
    Stop();
    if (!oDB || oEvents.isEmpty())
        return false;
    d->Block = buildBlock(oEvents);
    d->Baseline = false;
    ++d->Generation;
    d->Active = rearm();
    return d->Active;
}

void TDBEventAlerter::Stop() {
    // Deliveries already queued to this thread carry the old number and are dropped by deliver.
    ++d->Generation;
    if (d->Callback)
        d->Callback->Detach();
    if (d->Events) {
        TStatus st;
        d->Events->cancel(&st);
        // A successful cancel releases the interface itself, so it is released here only after a
        // failure.
        if (st.Failed())
            d->Events->release();
        d->Events = nullptr;
    }
    if (d->Callback) {
        d->Callback->release();
        d->Callback = nullptr;
    }
    d->Active = false;
}

void TDBEventAlerter::deliver(quint64 fGeneration, const QByteArray& fCounts) {
    if (fGeneration != d->Generation || !d->Active || fCounts.isEmpty())
        return;
    const std::vector<quint32> before = countsOf(d->Block);
    const std::vector<quint32> after = countsOf(fCounts);
    d->Block = fCounts;
    // The first delivery after Start is measured against zero counts and would report old posts as
    // new, so it only sets the baseline.
    const bool report = d->Baseline;
    d->Baseline = true;
    // The finished registration is replaced by a new one from the new counts.
    if (d->Events) {
        d->Events->release();
        d->Events = nullptr;
    }
    if (d->Callback) {
        d->Callback->Detach();
        d->Callback->release();
        d->Callback = nullptr;
    }
    // Re-armed before the handlers run, so posts made meanwhile are counted against the new block.
    d->Active = rearm();
    if (!report)
        return;
    const QStringList names = oEvents;
    const QPointer<TDBEventAlerter> self(this); // a handler may delete the listener
    for (size_t i = 0; i < after.size() && i < before.size() && int(i) < names.size(); ++i) {
        if (after[i] <= before[i])
            continue;
        // Counts are running totals: 3 before and 5 now reports 2 posts.
        const int count = int(after[i] - before[i]);
        emit EventAlert(names[int(i)], count);
        if (!self)
            return;
        if (oHandler)
            oHandler(this, names[int(i)], count);
        if (!self)
            return;
    }
}
