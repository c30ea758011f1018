#pragma once
// TLibCoreManager: the library manager's connection to a library file, its
// table objects, the lookup-table maintenance shared by scans and tag edits,
// the full-text index, the search buffer and the database events.
#include "LibReporter.h"
#include "StopFlag.h"
#include "TagTypes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <optional>

class TAudioDataRead;
class TCustomAudioDBObjects;
class TDBCovers;
class TDBObjectRoot;
class TDBTitles;
class TDevartLiteDataModule;
class TFTSLite;

namespace quorvel::covers {
class TCoverKeyCache;
}
namespace quorvel::library {
class TLibLookups;
}

class TLibCoreManager {
public:
    // fFTSModule: the full-text data module (the SQLite connection); when
    // absent the manager makes its own.
    explicit TLibCoreManager(TDBObjectRoot* fDBObj, TDevartLiteDataModule* fFTSModule = nullptr);
    virtual ~TLibCoreManager();
    TLibCoreManager(const TLibCoreManager&) = delete;
    TLibCoreManager& operator=(const TLibCoreManager&) = delete;

    TDBObjectRoot* DBObj() const { return oDBObj; }

    // Disconnects, connects to fFile, stores it as the last connected
    // library and opens (or builds) its full-text index. False on any failure.
    bool ConnectToLib(const QString& fFile);
    bool Connected() const;
    QString LastConnectedDB() const;
    // The connected library is on a server (other clients change it; its
    // full-text index is this computer's own and follows them).
    bool ServerLibrary() const;
    // For a library on a server: brings the full-text index up to date with
    // what other clients changed (TFTSLite::CatchUp). Run at connect and on
    // the library's change events. True when the index is in step.
    bool CatchUpFullText();
    // The events after which a server library's index is brought up to
    // date: the player's reload request and the end of an import.
    QStringList ChangeEventNames() const;

    // Stores fFile into "database//filename" of the settings file (only when
    // the element exists).
    static bool SaveLastFDBToXMLSettingFile(const QString& fAppName, const QString& fFile);

    // --- Table objects ---
    TDBTitles* Titles() const { return oTitles.get(); }
    quorvel::library::TLibLookups* Lookups() const { return oLookups.get(); }
    TDBCovers* Covers() const { return oCovers.get(); }
    TFTSLite* FTS() const { return oFTS.get(); }
    // The key columns of TITLES for the single-valued tags of fTags, with the
    // keys of fValues' values (rows added to the lookup tables as needed).
    QList<QPair<QString, qint64>> FlatKeyColumns(TSetEnumTags fTags, const TAudioDataRead& fValues);
    // The digests of the cover pictures this manager's scans have seen (their
    // reading threads share it), kept with the library (its scratch database)
    // between runs by LoadCoverKeys and SaveCoverKeys.
    quorvel::covers::TCoverKeyCache& CoverKeys() const { return *oCoverKeys; }
    void LoadCoverKeys();
    void SaveCoverKeys();
    // The lookup object of a selectable tag, nullptr for others.
    TCustomAudioDBObjects* LookupObject(TEnumTags fTag) const;

    // --- Reporting and stopping ---
    // Where the operations report (see TLibReporter: the callbacks run on the
    // thread that runs the operation). Handed down to the table objects, the
    // tagger and the refresh of each scan. Set it between operations, never
    // while one runs.
    void SetReporter(TLibReporter fReporter) { oReporter = std::move(fReporter); }
    const TLibReporter& Reporter() const { return oReporter; }
    // The manager's stop flag. Any thread may request a stop while a scan or
    // a rebuild runs on another: the walk, the tagger and the refresh test it
    // between files, the rebuild between tables. A scan clears it when it
    // returns, so that the next one starts afresh; a stop requested before a
    // scan starts stops that scan.
    quorvel::TStopFlag& StopFlag() { return oStop; }
    bool StopRequested() const { return oStop.Requested(); }
    void InteruptScan() { oStop.Request(); }
    // "Display ( Unassigned )" (on unless set otherwise).
    void SetUseNoDataLabel(bool fOn) { oUseNoDataLabel.store(fOn, std::memory_order_relaxed); }
    bool UseNoDataLabel() const { return oUseNoDataLabel.load(std::memory_order_relaxed); }
    QList<qint64> oNDXList;
    // ConnectToLib stores the library as the settings file's last library
    // (tools working on another library turn this off).
    bool RememberLibrary = true;

    // --- Lookup maintenance (tag sets are cut to the selectable tags) ---
    // fLinked: single-valued tags whose tables and key columns are filled
    // already (a full import gave the keys out): only finished here.
    // What a scan that wrote every title knows of them, by tag: the keys and
    // stored texts of those with album artists or instruments, and the keys
    // of those without (TITLES is not read again for these tables).
    struct TTitleValues {
        QHash<int, QList<QPair<qint64, QString>>> Values; // titles with a value, by tag
        QHash<int, QList<qint64>> Empty;                  // titles without one
    };
    void ReCrossIndexLibrary(TSetEnumTags fTags = {}, TSetEnumTags fLinked = {},
                             const TTitleValues* fValues = nullptr);
    // fNewTitles: the titles have no lookup links yet (just inserted).
    void RefreshSelectablesPartial(const QList<qint64>& fKeys, TSetEnumTags fTags,
                                   const TAudioDataRead& fNewValues, bool fNewTitles = false);
    void DeleteStray(TSetEnumTags fTags);
    // fValues: what a scan that wrote every title knows of them (the titles
    // without album artists or instruments are then not searched for).
    void UnassignedLabel(TSetEnumTags fTags, const TTitleValues* fValues = nullptr);
    void RefreshSelectablePanels(TSetEnumTags fTags);
    void RefreshSelectables(const QList<qint64>& fKeys, TSetEnumTags fTags, const TAudioDataRead& fNewValues);
    // Replaces the full-text entry of one title.
    void UpDateFTSRecord(qint64 fKey);
    // The same for many titles just written, in one transaction of the
    // index, from the texts they were written with (TDBTitles::FTSText): the
    // rows are not read back.
    // False when the index is closed or a row could not be written.
    bool UpDateFTSRecords(const QList<QPair<qint64, QString>>& fRows);
    void DbObjectsCloseAll();
    void DbObjectsSQLAll();
    // Genre and instrument codes used more than once (shown as a warning).
    QString CheckForDuplicateCodes();

    // --- Events ---
    // "C@" / "O@" + the library file's base name in upper case; "LOADLIB".
    QString LibraryEventName() const;
    void SendEventOpen();
    void SendEventClose();
    void SendEventToPlayerLoadLib();

    // --- Free-text filter ---
    bool FilteringMode() const { return oFilteringMode; }
    void SetFilteringMode(bool fOn);
    // Fills SBUFFER with the titles the full-text index finds for fText.
    // Returns the number of titles found.
    int SetSearchParametersNew2(const QString& fText);
    // Its two steps: the keys the full-text index finds for fText (sorted,
    // each once; the index is opened when closed), and SBUFFER replaced by
    // fKeys (false when it could not be written: it is left empty).
    QList<qint64> FullTextKeys(const QString& fText);
    bool WriteSearchBuffer(const QList<qint64>& fKeys);
    // Brings the scratch tables of an older library (SBUFFER, IDS) to their
    // current form: rows of this connection's own.
    void RedoSbuffer();

    // "Unassigned" in the active language.
    static QString UnassignedText();

protected:
    // Opens or builds the full-text index of the connected library.
    virtual bool OpenFullTextIndex();
    void progress(const QString& fText) const { CallText(oReporter.Progress, fText); }
    void caption(const QString& fText) const { CallText(oReporter.ProgressTitle, fText); }
    // Wires callbacks into the table objects.
    void wireTables();

    TDBObjectRoot* oDBObj; // not owned
    TLibReporter oReporter;
    quorvel::TStopFlag oStop;
    std::atomic<bool> oUseNoDataLabel{true};
    bool oFilteringMode = false;
    // The keys the last search wrote to SBUFFER (sorted, each once); empty
    // when the buffer was filled otherwise. SBUFFER's rows are this
    // connection's own: a second attachment reads the titles by these keys.
    QList<qint64> oBufferKeys;
    // Below this many titles found a second reader costs more than it saves.
    static constexpr qsizetype kSplitReadFrom = 2000;
    std::unique_ptr<TDevartLiteDataModule> oOwnFTSModule;
    TDevartLiteDataModule* oFTSModule = nullptr;
    // Before the table objects, which are given it: it outlives them.
    std::unique_ptr<quorvel::covers::TCoverKeyCache> oCoverKeys;
    std::unique_ptr<TDBCovers> oCovers;
    std::unique_ptr<TDBTitles> oTitles;
    std::unique_ptr<quorvel::library::TLibLookups> oLookups;
    std::unique_ptr<TFTSLite> oFTS;
};
