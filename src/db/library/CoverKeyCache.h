#pragma once
// TCoverKeyCache: what working out cover keys (CoverKey.h) has learnt, so that
// a picture seen before is not decoded, scaled or looked for again:
// - scaled pictures, by a digest of their bytes or by picture file (the last
//   few hundred: a scan's reading threads scale them, and its writing thread
//   finds them again when it stores a new cover);
// - the digest and kind of each source's scaled picture (a digest of cover
//   bytes, or a picture file's path and state), which are kept in the
//   library's scratch database from one run to the next (Load, Save);
// - the cover file found in each folder, while the folder is unchanged.
// Each library manager owns one, shared by the threads of its scans: every
// operation is thread-safe. Whoever works out cover keys without a manager
// makes its own. Losing one only costs time.
#include "CoverKey.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TDBSQLite;

namespace quorvel::covers {

class TCoverKeyCache {
public:
    TCoverKeyCache();
    ~TCoverKeyCache();
    TCoverKeyCache(const TCoverKeyCache&) = delete;
    TCoverKeyCache& operator=(const TCoverKeyCache&) = delete;

    // The picture remembered under fKey, else fCompute's, remembered. Two
    // threads asking for one key at once compute it once: the second waits
    // for the first one's result.
    TCoverPicture Picture(const QByteArray& fKey, const std::function<TCoverPicture()>& fCompute);

    // The digest and kind of a source's scaled picture; an empty digest: the
    // source gives no picture.
    struct TDigest {
        QString Digest;
        QString Kind;
    };
    bool FindDigest(const QString& fSource, TDigest& fDigest);
    void StoreDigest(const QString& fSource, const TDigest& fDigest);
    // Adds entries kept from an earlier run (an entry already known is kept).
    void Remember(const QList<TCoverKeyEntry>& fEntries);
    // The entries found or added since the previous call.
    QList<TCoverKeyEntry> TakeUsed();

    // The cover file found under fKey (a folder and an album) while the
    // folder was in the state fState (empty path: none found).
    bool FindFolderCover(const QString& fKey, const QByteArray& fState, QString& fPath);
    void StoreFolderCover(const QString& fKey, const QByteArray& fState, const QString& fPath);

    // Makes the entries kept in fLite known (once per database file).
    bool Load(TDBSQLite& fLite);
    // Keeps in fLite the entries used since the last save, dated today, and
    // forgets those no scan has used for a year.
    bool Save(TDBSQLite& fLite);

private:
    struct TImpl;
    std::unique_ptr<TImpl> o;
};

} // namespace quorvel::covers
