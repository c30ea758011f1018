#pragma once
// SBUFFER, the table of title keys a free-text filter narrows the library to.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

class TDBObjectRoot;

namespace quorvel::library {

// Replaces the content of SBUFFER by fKeys (duplicates dropped) and commits.
// The keys go to the engine as a few texts of fixed-width keys that one block
// of procedural SQL cuts and inserts, instead of one statement per key.
bool FillSearchBuffer(TDBObjectRoot* fDB, QList<qint64> fKeys);

// Runs fPerKey (a statement of a KeyListBlock, the key in K) for each of
// fKeys, a few texts of keys at a time, without committing; false when a
// piece fails (what the pieces before it did stays in the transaction).
bool ExecuteForKeys(TDBObjectRoot* fDB, const QString& fPerKey, const QList<qint64>& fKeys);

// The most bytes one key-list parameter holds (VARCHAR(32000) CHARACTER SET
// OCTETS: binary text is not widened to four bytes a character).
constexpr int kKeyListBytes = 32000;
// fKeys as one text of fixed-width fields (right-aligned, blank-padded) for
// a block of procedural SQL to cut without searching for separators; fWidth
// receives the width of a field.
QByteArray FixedWidthKeys(const QList<qint64>& fKeys, int& fWidth);
// fKeys as the values of the :KEYS and :W of a KeyListBlock: as few runs as
// one parameter allows, in order, every one in the width of the widest key.
QList<QVariantMap> KeyListRuns(const QList<qint64>& fKeys);
// A block of procedural SQL that runs fPerKey for each key of such a text,
// given as its parameters :KEYS and :W (the width), the key in the variable
// K. fReturns, when not empty, is its RETURNS list (a block that gives rows).
// With fPairs, the text holds pairs of keys, each pair two fields in a row,
// the second key in the variable K2.
QString KeyListBlock(const QString& fReturns, const QString& fPerKey, bool fPairs = false);

} // namespace quorvel::library
