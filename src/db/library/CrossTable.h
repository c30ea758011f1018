#pragma once
// Multi-valued tags (album artists, instruments): one lookup row per single
// value and a cross table of (value key, title key) links, rebuilt from TITLES
// through scratch tables in SQLite's in-memory database.
#include "CustomAudioDBObjects.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TDBSQLite;

namespace quorvel::crosstable {

struct TCrossTableDef {
    QString Caption;     // "Album artists"
    QString Table;       // ALBUMARTISTS
    QString ValueColumn; // ALBUMARTIST
    QString Generator;   // GEN_ALBUMARTISTS_ID
    QString LinkTable;   // ALBUMARTIST_TITLES
    QString LinkKey;     // ALBUMARTISTNDX
    QString SelectSQL;   // (title key, multi-valued text) of the titles with a value
    // When given: those titles' keys and texts (as stored, in the order of
    // their keys), instead of reading them with SelectSQL.
    const QList<QPair<qint64, QString>>* Values = nullptr;
};

// The single values of a multi-valued text: split at line breaks and at every
// character of fSeparators, trimmed, empty parts dropped, each value once.
QStringList SplitMultiValue(const QString& fValue, const QString& fSeparators);

// Writes links into fLinkTable: fPairs holds, for each link, the value's key
// (column fLinkKey) then the title's. A thousand links go to the engine at a
// time, as one text of fixed-width key pairs that one block of procedural SQL
// cuts and inserts; nothing is committed unless fEachPiece, run after each
// piece with the number of links written so far, does. False when a piece
// fails or fEachPiece returns false.
bool InsertLinks(TDBObjectRoot* fLibrary, const QString& fLinkTable, const QString& fLinkKey,
                 const QList<qint64>& fPairs, const std::function<bool(qsizetype fDone)>& fEachPiece = {});

// Rebuilds the value table and the link table of fDef from TITLES. Values get
// keys 1..N in the order of their exact (case-sensitive) text; the link table
// refers to those keys. fAfterValues runs once the values are stored and
// before the links are written (instruments derive their codes there).
// Progress lines go to fProgress. False when a step failed; the scratch
// database is detached in every case.
bool Rebuild(TDBObjectRoot* fLibrary, TDBSQLite* fMemory, const TCrossTableDef& fDef,
             const QString& fSeparators, const TTextCallback& fProgress,
             const std::function<bool()>& fAfterValues = {});

} // namespace quorvel::crosstable
