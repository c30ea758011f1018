#pragma once
// TFTSLite: the full-text index of a library. An SQLite fts4 table Lib (NDX,
// body; unicode61 tokenizer: case and accents folded) in a file beside the
// library, same name with the extension ".db3". One row per title, keyed by
// the title's NDX, which is also the row's docid. The index holds derived data
// only: it can be emptied and rebuilt from TITLES at any time. An index file
// whose rows are not keyed that way (written by other means) is keyed again
// the first time it is opened.
#include "TextCallback.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class TDBObjectRoot;
class TDBDataset;
class TDBSQLite;
class TDevartLiteDataModule;

class TFTSLite {
public:
    // fFirebird: the library connection (read); fSQlite: the full-text data
    // module (its connection carries the index). Neither is owned.
    TFTSLite(TDBObjectRoot* fFirebird, TDevartLiteDataModule* fSQlite);
    ~TFTSLite();
    TFTSLite(const TFTSLite&) = delete;
    TFTSLite& operator=(const TFTSLite&) = delete;

    // Opens (creating it when missing) the index of the connected library and
    // makes sure it has the table Lib. False when no library is connected or
    // the index cannot be opened.
    bool ConnectFTSDB();
    // Creates Lib when missing; true when it existed already.
    bool CreateLibTable();
    // ConnectFTSDB, then fills the index from fSQL when it is empty.
    bool ConnectFTSDB_Build(const QString& fSQL);
    // Bulk fill from the rows of fSQL on the library connection (first column
    // the title key, second its text), optionally after emptying the index.
    // Rows that fail are skipped. False when the index or fSQL cannot be used.
    bool InsertReplaceFTSTable(const QString& fSQL, bool fWithEmpty, bool fWithVacuum);
    // Writes the text of one title, replacing its row.
    bool InsertReplace(int fNDX, const QString& fTxt);
    // InsertReplace of several titles in one transaction.
    bool InsertReplaceRows(const QList<QPair<qint64, QString>>& fRows);
    // The same, one row at a time: BeginRows opens the transaction (false
    // when there is no index to write), WriteRow replaces one title's row,
    // EndRows commits (false when it or a row failed).
    bool BeginRows();
    bool WriteRow(qint64 fNDX, const QString& fTxt);
    bool EndRows();
    // Removes the rows of these keys.
    bool Delete(const QList<int>& fNDXs);
    // Removes every row (then VACUUM when asked).
    bool EmptyLibTable(bool WithVacuum);
    // Free-text search: every word is a prefix term, all words required. The
    // keys found, in the order the index returns them; false (empty list)
    // when nothing matches.
    bool Search(const QString& fwords, QList<int>& fKeyList);

    // The MATCH text of a search text: each word that holds a letter or digit
    // as a quoted prefix term ("word*"), separated by blanks. Characters that
    // fts4 would read as query syntax inside a word are taken as separators,
    // so nothing the user types acts as an operator or column filter.
    static QString MatchText(const QString& fwords);
    // The index file of a library file: beside it for a file of this
    // computer, in the user's cache folder for a library on a server
    // (ServerLibrarySideFile).
    static QString FTSFileNameOf(const QString& fLibraryFile);

    // Brings the index of the connected library up to date with its titles
    // when other clients may have changed them (a library on a server, whose
    // index is this computer's own). What the index was last brought up to
    // date with is kept in it: the library's change counter (see the
    // trigger TITLES_CHANGES); the titles' count and highest key tell new
    // titles. New titles only: they are added; changed or removed titles, or
    // a state it cannot tell: the index is rebuilt from the titles. Progress
    // lines go to CB_Progress.
    enum class TCatchUp { Failed, InStep, Added, Rebuilt };
    TCatchUp CatchUp(const QString& fSQL);

    bool IsFTSConnected() const;
    TDBSQLite* LiteDM() const;
    // The connection to the connected library's own index file (opened again
    // when the module was switched to another file); nullptr when none.
    TDBSQLite* LibraryLite();
    TDBObjectRoot* FIBDBobj() const { return oFIBDBobj; }
    QString FTSFileName() const { return oFTSFileName; }

    QString ssql;
    TTextCallback CB_Progress;
    // Titles read per statement when a whole library is indexed (0: all at once).
    int FillChunkRows = 5000;

private:
    QString libraryFileName() const;
    bool keyRowsByTitle();
    bool indexOfLibrary();
    bool oRowsOk = true; // every row since BeginRows was written

    QStringList oSQL;
    std::unique_ptr<TDBDataset> oFIBDas;
    TDBObjectRoot* oFIBDBobj = nullptr;
    TDevartLiteDataModule* oSQLiteDM = nullptr;
    QString oFTSFileName;
    QString oKeyedFile; // index file whose rows are known to be keyed by title
};
