#pragma once
// The cover digests learnt while scanning (see CoverKey.h) are kept in the
// library's scratch database, so that a later scan of unchanged files does not
// decode their pictures again. Losing them only costs time.
class TDBSQLite;

namespace quorvel::covers {

// Makes the entries kept in fLite known (once per database file and process).
bool LoadCoverKeyCache(TDBSQLite& fLite);

// Keeps the entries used since the last save, dated today, and forgets those
// no scan has used for a year.
bool SaveCoverKeyCache(TDBSQLite& fLite);

} // namespace quorvel::covers
