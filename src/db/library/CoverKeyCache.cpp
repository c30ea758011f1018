/*
 * Keeps three memos behind one object, each with a lock of its own: scaled pictures by key,
 * digests by source and cover paths by folder key. Only the digests outlive the object, in a
 * CoverKeys table in SQLite. Load reads that table into the digest memo, lookups and stores then
 * mark entries as used, and Save writes the marked ones back with today's date and deletes rows
 * that have grown old.
 */
#include "CoverKeyCache.h"

#include "DBDataset.h"
#include "DBQuery.h"
#include "DBSQLite.h"
#include "LogDebug.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <deque>
#include <future>
#include <mutex>

namespace quorvel::covers {

namespace {

// Scaling a picture (decode, resize, encode) costs milliseconds, and the same
// picture comes back for every track of an album: the folder's cover file and
// the cover embedded in each track. The last few hundred results are kept.
class TPictureMemo {
public:
    // The first caller for a key puts a shared future in the table before computing, so later
    // callers find it and wait instead of computing again. fCompute must not ask for the same key:
    // it would wait for its own result.
    TCoverPicture Get(const QByteArray& fKey, const std::function<TCoverPicture()>& fCompute) {
        std::unique_lock lock(oLock);
        auto it = oEntries.constFind(fKey);
        if (it != oEntries.constEnd()) {
            // The future is copied because the entry may be evicted while this thread waits, and
            // the lock is released first so that the wait does not hold up other keys.
            const std::shared_future<TCoverPicture> result = *it;
            lock.unlock();
            return result.get();
        }
        std::promise<TCoverPicture> promise;
        oEntries.insert(fKey, promise.get_future().share());
        oOrder.push_back(fKey);
        // Eviction follows the order of insertion; a hit does not renew a key. The 513th key
        // pushes out the oldest, even one still being computed, whose waiters hold their own
        // futures.
        while (oOrder.size() > kCapacity) {
            oEntries.remove(oOrder.front());
            oOrder.pop_front();
        }
        lock.unlock();
        TCoverPicture picture;
        // An exception must not escape before the promise is set, or the waiters would get a
        // broken promise. It becomes an empty picture, remembered like any other result.
        try {
            picture = fCompute();
        } catch (...) {
        }
        promise.set_value(picture);
        return picture;
    }

private:
    static constexpr size_t kCapacity = 512;
    std::mutex oLock;
    QHash<QByteArray, std::shared_future<TCoverPicture>> oEntries;
    // The same keys as oEntries, oldest first; the two change together under oLock.
    std::deque<QByteArray> oOrder;
};

// Digests by source. Entries used since the last TakeUsed carry the current
// epoch.
class TDigestMemo {
public:
    bool Find(const QString& fSource, TCoverKeyCache::TDigest& fDigest) {
        std::lock_guard lock(oLock);
        auto it = oEntries.find(fSource);
        if (it == oEntries.end())
            return false;
        // A hit counts as use, so the next TakeUsed hands the entry out and Save renews its date.
        it->Epoch = oEpoch;
        fDigest = {it->Digest, it->Kind};
        return true;
    }
    void Store(const QString& fSource, const TCoverKeyCache::TDigest& fDigest) {
        std::lock_guard lock(oLock);
        makeRoom();
        oEntries.insert(fSource, {fDigest.Digest, fDigest.Kind, oEpoch});
    }
    void Load(const QList<TCoverKeyEntry>& fEntries) {
        std::lock_guard lock(oLock);
        for (const TCoverKeyEntry& e : fEntries) {
            // A known entry stays as it is, so a digest stored in this run is not replaced by one
            // from the table.
            if (oEntries.contains(e.Source))
                continue;
            makeRoom();
            // Epoch 0 lies below the first value of oEpoch, so a loaded entry counts as unused
            // until Find meets it.
            oEntries.insert(e.Source, {e.Digest, e.Kind, 0});
        }
    }
    QList<TCoverKeyEntry> TakeUsed() {
        std::lock_guard lock(oLock);
        QList<TCoverKeyEntry> used;
        for (auto it = oEntries.cbegin(); it != oEntries.cend(); ++it)
            if (it->Epoch == oEpoch)
                used.append({it.key(), it->Digest, it->Kind});
        // Raising the epoch turns all entries into unused ones without visiting them.
        ++oEpoch;
        return used;
    }

private:
    struct TEntry {
        QString Digest;
        QString Kind;
        quint64 Epoch = 0;
    };
    // Bounded: entries not used since the last TakeUsed go first.
    void makeRoom() {
        // Needs oLock held by the caller. At 400,000 entries the unused ones are erased; if that
        // frees nothing, the table is emptied, so there is room on return.
        if (oEntries.size() < kCapacity)
            return;
        for (auto it = oEntries.begin(); it != oEntries.end();)
            it = it->Epoch == oEpoch ? std::next(it) : oEntries.erase(it);
        if (oEntries.size() >= kCapacity)
            oEntries.clear();
    }
    static constexpr qsizetype kCapacity = 400000;
    std::mutex oLock;
    QHash<QString, TEntry> oEntries;
    quint64 oEpoch = 1;
};

// A folder's cover file as last found, valid while the folder's entries are
// unchanged (its state).
class TFolderMemo {
public:
    bool Find(const QString& fKey, const QByteArray& fState, QString& fPath) {
        std::lock_guard lock(oLock);
        auto it = oEntries.constFind(fKey);
        // An empty state never matches, whatever was stored under the key.
        if (fState.isEmpty() || it == oEntries.constEnd() || it->State != fState)
            return false;
        fPath = it->Path;
        return true;
    }
    void Store(const QString& fKey, const QByteArray& fState, const QString& fPath) {
        std::lock_guard lock(oLock);
        if (oEntries.size() > kCapacity)
            oEntries.clear();
        oEntries.insert(fKey, {fState, fPath});
    }

private:
    struct TEntry {
        QByteArray State;
        QString Path;
    };
    static constexpr qsizetype kCapacity = 4096;
    std::mutex oLock;
    QHash<QString, TEntry> oEntries;
};

constexpr qint64 kKeepDays = 366;

const QString kCreate = QStringLiteral("CREATE TABLE IF NOT EXISTS CoverKeys (Source TEXT PRIMARY KEY, "
                                       "Digest TEXT, Kind TEXT, Used INTEGER NOT NULL)");

bool ensureTable(TDBSQLite& fLite) {
    return fLite.GetConnected() && fLite.EXECQuery(kCreate, true, true);
}

} // namespace

struct TCoverKeyCache::TImpl {
    TPictureMemo Pictures;
    TDigestMemo Digests;
    TFolderMemo Folders;
    std::mutex LoadedLock;
    QSet<QString> Loaded; // database files whose entries are known
};

TCoverKeyCache::TCoverKeyCache() : o(std::make_unique<TImpl>()) {}

TCoverKeyCache::~TCoverKeyCache() = default;

TCoverPicture TCoverKeyCache::Picture(const QByteArray& fKey,
                                      const std::function<TCoverPicture()>& fCompute) {
    return o->Pictures.Get(fKey, fCompute);
}

bool TCoverKeyCache::FindDigest(const QString& fSource, TDigest& fDigest) {
    return o->Digests.Find(fSource, fDigest);
}

void TCoverKeyCache::StoreDigest(const QString& fSource, const TDigest& fDigest) {
    o->Digests.Store(fSource, fDigest);
}

void TCoverKeyCache::Remember(const QList<TCoverKeyEntry>& fEntries) {
    o->Digests.Load(fEntries);
}

QList<TCoverKeyEntry> TCoverKeyCache::TakeUsed() {
    return o->Digests.TakeUsed();
}

bool TCoverKeyCache::FindFolderCover(const QString& fKey, const QByteArray& fState, QString& fPath) {
    return o->Folders.Find(fKey, fState, fPath);
}

void TCoverKeyCache::StoreFolderCover(const QString& fKey, const QByteArray& fState, const QString& fPath) {
    o->Folders.Store(fKey, fState, fPath);
}

bool TCoverKeyCache::Load(TDBSQLite& fLite) {
    {
        // The lock covers the check and the later insertion, not the reading. Two threads may both
        // read the table; the digest memo skips what it already knows.
        std::lock_guard lock(o->LoadedLock);
        if (o->Loaded.contains(fLite.DBFileName))
            return true;
    }
    if (!ensureTable(fLite))
        return false;
    auto ds = fLite.CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT Source, Digest, Kind FROM CoverKeys"));
    QString error;
    if (!ds->Open(&error)) {
        quorvel::DebugTrace(QStringLiteral("Cover keys not read: ") + error);
        return false;
    }
    QList<TCoverKeyEntry> entries;
    for (ds->First(); !ds->Eof(); ds->Next())
        entries.append({ds->Fields(0).AsString(), ds->Fields(1).AsString(), ds->Fields(2).AsString()});
    ds->Close();
    Remember(entries);
    std::lock_guard lock(o->LoadedLock);
    // Marked only after a successful read, so that the next call tries again after a failed one.
    o->Loaded.insert(fLite.DBFileName);
    return true;
}

bool TCoverKeyCache::Save(TDBSQLite& fLite) {
    const QList<TCoverKeyEntry> used = TakeUsed();
    if (!ensureTable(fLite))
        return false;
    const qint64 today = QDate::currentDate().toJulianDay();
    auto write = fLite.CreateQuery(nullptr, false);
    // One transaction spans the rows and the pruning, so a failure in either rolls back both.
    write->SetAutoCommit(false);
    write->SetSQL(QStringLiteral("INSERT OR REPLACE INTO CoverKeys (Source, Digest, Kind, Used) VALUES "
                                 "(:SOURCE, :DIGEST, :KIND, :USED)"));
    QString error;
    fLite.StartTransaction();
    for (const TCoverKeyEntry& e : used) {
        write->SetParam(QStringLiteral("SOURCE"), e.Source);
        write->SetParam(QStringLiteral("DIGEST"), e.Digest);
        write->SetParam(QStringLiteral("KIND"), e.Kind);
        write->SetParam(QStringLiteral("USED"), today);
        if (!write->Execute(&error)) {
            fLite.Rollback();
            quorvel::DebugTrace(QStringLiteral("Cover keys not kept: ") + error);
            return false;
        }
    }
    auto prune = fLite.CreateQuery(nullptr, false);
    prune->SetAutoCommit(false);
    prune->SetSQL(QStringLiteral("DELETE FROM CoverKeys WHERE Used < :OLDEST"));
    // Dates are Julian day numbers: with today 2460000 the limit is 2459634, and a row dated
    // exactly that day stays.
    prune->SetParam(QStringLiteral("OLDEST"), today - kKeepDays);
    if (!prune->Execute(&error)) {
        fLite.Rollback();
        quorvel::DebugTrace(QStringLiteral("Cover keys not pruned: ") + error);
        return false;
    }
    return fLite.CommitQuery();
}

} // namespace quorvel::covers
