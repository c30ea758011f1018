#pragma once
// TDBTitles: the table object of TITLES, one row per audio file. Bulk import
// and single-record writes, the statements behind the titles grid, the panels
// and the searches, the steps of the lookup rebuilds, maintenance statements
// and text dumps.
#include "CoverKey.h"
#include "CustomAudioDBObjects.h"
#include "TagTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class QTextStream;
class TAudioDataRead;
class TDBCovers;
class TFTSLite;

// A file listed by ListLibFiles: its path, title key and DATEMODIFIED.
struct TFileRec {
    QString Path;
    qint64 Ndx = 0;
    double TS = 0;
};

class TDBTitles : public TCustomAudioDBObjects {
public:
    // Declared size of a TITLES column in characters (0: unknown).
    int ColumnSize(const QString& fColumn);
    explicit TDBTitles(TDBObjectRoot* fDBobj);
    ~TDBTitles() override;

    // The full column list of the titles grid, "SELECT T.NDX, ... FROM TITLES T".
    static QString ColumnList();

    int ImportRecCC = 0;
    QStringList oSearchFields;
    QString oSearchString; // trimmed, upper-cased, quoted
    QStringList SQLFromSearch;
    TDBCovers* DBCovers = nullptr; // set by the owner
    // What working out cover keys learnt, set by the owner (the library
    // manager's); without one the titles object keeps its own.
    quorvel::covers::TCoverKeyCache* CoverKeys = nullptr;
    TFTSLite* FTS = nullptr;       // set by the owner; emptied with TITLES
    // A record's cover worked out by the caller already (ComputeCoverKey of
    // the same record): the digest of its first source ("N/A" for none) and
    // that source's scaled picture. A digest the cover store holds is taken
    // without scaling the picture again; a new one is stored from Picture.
    struct TCoverHint {
        QString Digest;
        quorvel::covers::TCoverPicture Picture;
        // Digest is the row's own cover key, written back as it is (an edit
        // that leaves the cover alone).
        bool Kept = false;
    };
    bool IsDesktop = true;
    QString PortableDriveLetter;
    TTextCallback ShowProgressCallBack;
    TDBDataset* PickDas() const { return oPickDas.get(); }

    // --- Import and update ---
    // Key columns of lookup tables (column name, key; a negative key is
    // NULL) written with a record.
    using TKeyColumns = QList<QPair<QString, qint64>>;
    // fKeyColumns: key columns each record of the import comes with.
    void ImportDataStart(bool fWithUpdate, const QStringList& fKeyColumns = {});
    // Inserts one file's record (the tag reader's per-file callback), with
    // the keys of the import's key columns when given.
    bool CB_InsertaRecord(const QString& fFilename, const TAudioDataRead& fdata,
                          const TCoverHint* fCover = nullptr, const TKeyColumns* fKeys = nullptr);
    // The key the last record inserted by CB_InsertaRecord was given (-1
    // when it failed).
    qint64 LastInsertedKey() const { return oLastInsertedKey; }
    void ImportDataFinish();
    static QString InsertSQl(bool fWithUpdate, const QStringList& fExtraColumns = {});
    // The text a tag's value is stored as in TITLES (cut to the column).
    QString StoredText(TEnumTags fTag, const QString& fValue);
    // Writes one record under the key fRecNdx (replaced or inserted), with
    // the lookup keys given (and the cover worked out already, when given).
    bool EditARecord(qint64 fRecNdx, const QString& fFilename, const TAudioDataRead& fAudioData,
                     const TKeyColumns& fKeys = {}, const TCoverHint* fCover = nullptr);
    // Rewrites the row of the file fFilename, found by its folder and name,
    // from fAudioData as EditARecord does, in one statement; with
    // fKeepCover the row keeps its cover key. 1 when its one row was
    // rewritten (its key in fKey, the cover key it had in fCoverKey), 0 when
    // the library has no row for the file, -1 when it has several or the
    // statement failed (no row changed).
    int EditRecordOfFile(const QString& fFilename, const TAudioDataRead& fAudioData, const TKeyColumns& fKeys,
                         bool fKeepCover, qint64& fKey, QString& fCoverKey);
    // Writes a new record as EditARecord does, under the next key of
    // GEN_TITLES_ID (drawn by the insert itself); the key in fNewKey. False,
    // and no key, when the record is not written.
    bool InsertNewRecord(const QString& fFilename, const TAudioDataRead& fAudioData, const TKeyColumns& fKeys,
                         const TCoverHint* fCover, qint64& fNewKey);
    // The file look-up and the record write keep their prepared statements
    // from one file to the next; a scan releases them when it ends (they hold
    // TITLES in use, which index switches would be refused).
    void ReleaseScanStatements();
    void UpDateDATEMODIFIED(qint64 fndx, double fTS);
    // Not committed: the caller commits.
    void UpdatePictureFilemame(qint64 fndx, const QString& fPictureFilemame);
    void UpdateRating(const QString& fFilename, const QString& fRating);
    void SQLUpdateAlbumArtist(const QString& fFullname, const QString& fFullnameAndRole);
    void ChangeKeys(TEnumTags fTag, qint64 fNewKey, const QList<qint64>& fRecordNDXs);
    void DeleteRecord(const QString& fFolderName, QList<qint64>* fNdxs = nullptr);
    void DeleteRecordFromKey(qint64 fndx);
    void ChangePathToRelative(const QString& fSource, const QString& fTarget);
    void PortablePicturesFinal();
    // Cover key of a track record (see CoverKey.h).
    QString ComputeResize_ComputeMD5(const TAudioDataRead& fdata, QString& fGraphicType);
    QString ComputeMD5_Insert(const TAudioDataRead& fdata, const TCoverHint* fCover = nullptr);
    // Empties TITLES (generator restarted) and the full-text index with it.
    void Clear() override;

    // --- Queries ---
    QString SelectAllSQL(const QString& Fprefix) override;
    QString SelectAllNoOrder(const QString& Fprefix) override;
    QString TitlesWhereSQL(const QString& fKey, const QString& fcaption, bool& fuseTableJoin) override;
    void SetSearchParameters(const QString& fSearchString, const QStringList& fSearchFields);
    void PrepareSQLFromSearch();
    QString PrepareSQLFromSearch2();
    QString PrepareSQLFromSearchFavorites(const QString& fFavoriteNdx, QString& fCondition);
    QString RequeryLastEntries(int Flast, QString& fCondition);
    void foo(const QString& fsearch) override;
    void foo2(const QString& aField, const QString& fsearch);
    TDBDataset* Multi(const QList<qint64>& fndx);
    TDBDataset* MultiCompositionsOrAlbums(TEnumTags fFixed, const QList<qint64>& fndx);
    void CorrectSort(TDBDataset* fDataset, TEnumTags fFixed);
    void RemoveSort(TDBDataset* fDataset);
    void SelectManyRecords(qint64 fndx, const QString& fField, const QString& fMD5);
    bool FindFirstFileForAlbumOrCompo(QChar fAlbumORComp, qint64 fndx, QString& fAudioFilePath);
    qint64 FindNdxFromFile(const QString& fFilename);
    bool DirInLib(const QString& fDir);
    QString FocusedFileName();
    qint64 CountRecords();
    int CheckDuplicates(QStringList& FList);
    bool ListLibFiles(QList<TFileRec>& fLibFiles);
    using TRecordCallback = std::function<void(const TAudioDataRead& fData, qint64 fNdx)>;
    bool ListAndTagLibFiles(const quorvel::TStopFlag* fToStop, const TRecordCallback& fCB_AudioDataWrite,
                            const QStringList& fFilesToProcess);
    // Rows stored for one file: their number, and the last row's key, cover
    // key and values.
    int GetFromFileName(const QString& fDir, const QString& fFile, TAudioDataRead& fdata, qint64& fRefcordNDX,
                        QString& fMD5);
    // While on (a scan, which looks its files up folder by folder), a folder's
    // rows are read together at the look-up of its first file. Only for
    // callers that write no other rows of the folder in the meantime.
    void SetFolderLookup(bool fOn);
    // While the folder look-up is on: TITLES had no row when it began.
    bool EmptyAtScanStart() const { return oFolderLookupOn && oEmptyAtStart; }
    // EmptyAtScanStart, and every row of TITLES was written since by this
    // object: the titles' generator gave no key but those of its inserts.
    bool WroteEveryTitle();
    // Fills a track record from the current row of a result set on TITLES.
    static void RecordFromRow(TDBDataset* fDataset, TAudioDataRead& fdata);
    void DumpToTextFile(QTextStream& fstr, const TTextCallback& fProg);
    void DumpAlbumToTextFile(QTextStream& fstr, const TTextCallback& fProg);

    // --- Lookup support ---
    static QString ExtractArtists();
    static QString ExtractAlbums();
    static QString ExtractComposers();
    static QString ExtractCompositions();
    static QString ExtractGenres();
    static QString ExtractGroupings();
    static QString ExtractTechs();
    static QString ExtractCusts1();
    static QString ExtractCusts2();
    static QString ExtractCusts3();
    static QString ExtractPeriods();
    // The extraction statement of a lookup tag; empty for other tags.
    static QString ExtractSQL(TEnumTags fTag);
    // A text as the library compares it: texts equal but for trailing blanks
    // are equal (the shorter is padded).
    static QString ComparableText(const QString& fText);
    static QString SelectAlbumArtists();
    static QString SelectInstruments();
    void ActivateIndex(TEnumTags fTag, bool fOnOff);
    void ActivateStringIndexes(bool fOnOff);
    void CleanIndexesWithNullValues(TEnumTags fTopic);
    bool HaveEmptyArtists();
    bool HaveEmptyAlbums();
    bool HaveEmptyComposers();
    bool HaveEmptyCompositions();
    bool HaveEmptyGroupings();
    bool HaveEmptyGenres();
    bool HaveEmptyCustom1();
    bool HaveEmptyCustom2();
    bool HaveEmptyCustom3();
    bool HaveEmptyTechSpecs();
    bool HaveEmptyPeriods();
    bool HaveEmpty(TEnumTags fTag);
    // Whether some title's key column of fTag holds 0 (the "( label )" row).
    bool HaveKeyZero(TEnumTags fTag);
    // With fKeys, the keys of the titles without a value are known (an import
    // kept them): TITLES is not searched for them.
    bool HaveEmptyAlbumArtists(const QString& fLabel, const QList<qint64>* fKeys = nullptr);
    bool HaveEmptyInstruments(const QString& fLabel, const QList<qint64>* fKeys = nullptr);

    // --- Full-text support ---
    static QString SqlDumpToFTS();
    // The text SqlDumpToFTS gives for the row fdata is written as (its
    // texts cut to their columns), without reading the row back.
    QString FTSText(const TAudioDataRead& fdata);
    static QString SQLFTS_Record(qint64 fndx);
    QString FTSText(qint64 fndx);

    static QString SQLSelectCovers();
    static QString SQLSelectFilesAndCovers();

private:
    // Whether the index fIndex of the database is active.
    bool indexActive(const QString& fIndex);
    // fWithCover false leaves the cover key out (the statement does not
    // write it).
    bool bindRecord(TDBQuery* fQuery, const QString& fFilename, const TAudioDataRead& fdata, bool fReportCuts,
                    const TCoverHint* fCover = nullptr, bool fWithCover = true);
    QString fitted(const QString& fColumn, const QString& fValue, const QString& fFilename,
                   const TAudioDataRead& fdata, bool fReport);
    // A column's name and declared size in characters, found by the address
    // of the literal naming it: bindRecord and FTSText run for every title of
    // a scan, for fifty columns each.
    struct TColumnText {
        QString Name;
        int Max = 0;
    };
    const TColumnText& columnText(const char* fColumn);
    QString fitted(const TColumnText& fColumn, const QString& fValue, const QString& fFilename,
                   const TAudioDataRead& fdata, bool fReport);
    void readColumnSizes();
    bool haveEmpty(const QString& fColumn, const QString& fKeyColumn);
    // Whether titles without a value in fColumn exist: from fKeys when known,
    // else from TITLES (the look reads every title when there is none).
    bool haveEmptyTitles(const QString& fColumn, const QList<qint64>* fKeys);
    // Links the titles without a value in fColumn (fKeys when known) to the
    // "( Unassigned )" row, key 0, of a link table.
    bool linkUnassigned(const QString& fLinkTable, const QString& fLinkKey, const QString& fColumn,
                        const QList<qint64>* fKeys);

    quorvel::covers::TCoverKeyCache& coverKeys();
    std::unique_ptr<quorvel::covers::TCoverKeyCache> oOwnCoverKeys;
    std::unique_ptr<TDBDataset> oPickDas;
    std::unique_ptr<TDBQuery> oInsert;
    qint64 oLastInsertedKey = -1;
    std::unique_ptr<TDBDataset> oFileLookup;
    // Runs fSQL (a look-up by FILEDIR and FILENAME) on fLookup, kept prepared
    // from one file to the next; fRow is called on each row. The rows' number.
    int lookUpFile(std::unique_ptr<TDBDataset>& fLookup, const char* fSQL, const QString& fDir,
                   const QString& fFile, const std::function<void(TDBDataset&)>& fRow);
    int getFromFolder(const QString& fDir, const QString& fFile, TAudioDataRead& fdata, qint64& fRefcordNDX,
                      QString& fMD5);
    void forgetFolder();
    qint64 currentKey(); // the titles' generator, without drawing; -1 when unknown
    bool oFolderLookupOn = false;
    std::unique_ptr<TDBDataset> oFolderLookup;
    std::optional<QString> oFolderDir;    // the folder whose rows oFolderLookup holds
    QMultiHash<QString, int> oFolderRows; // file name -> row of oFolderLookup
    QSet<QString> oFolderSeen;            // names looked up since it was read
    // While the folder look-up is on: TITLES had no row when it began, so
    // only the folders written to since (their paths as looked up) have rows.
    bool oEmptyAtStart = false;
    QSet<QString> oFoldersWritten;
    // The titles' generator when the look-up began, and the keys drawn by the
    // inserts since: first, last and how many.
    qint64 oKeyAtStart = -1, oFirstNewKey = -1, oLastNewKey = -1, oNewKeys = 0;
    // EditARecord's and InsertNewRecord's statements (one per set of key
    // columns and kind), kept during a scan.
    std::map<QString, std::unique_ptr<TDBQuery>> oEdits;
    static QString insertText(bool fWithUpdate, const QString& fKeyValue, const QStringList& fExtraColumns);
    // The slot of the prepared statement of fKind ("E:", "I:", ...) and of
    // the key columns of fKeys (their names in fKeyColumns).
    std::unique_ptr<TDBQuery>& editStatement(const QString& fKind, const TKeyColumns& fKeys,
                                             QStringList& fKeyColumns);
    bool writeRecord(const qint64* fRecNdx, const QString& fFilename, const TAudioDataRead& fAudioData,
                     const TKeyColumns& fKeys, const TCoverHint* fCover, qint64* fNewKey);
    QHash<QString, int> oColumnSizes;
    std::unordered_map<const char*, TColumnText> oColumnTexts;
};
