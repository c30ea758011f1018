/*
 * Keeps what depends on one library connection in step with it: lookup tables, full-text index,
 * search buffer and events. ConnectToLib comes first, since the operations on the library do
 * nothing while Connected is false. After a tag edit RefreshSelectables corrects the links of the
 * given titles, whereas ReCrossIndexLibrary rebuilds whole tables. A text search runs from
 * FullTextKeys to WriteSearchBuffer, which also remembers the keys in oBufferKeys. The table
 * objects report through oReporter, and a rebuild tests oStop between tables.
 */
#include "LibCoreManager.h"

#include "AppFolders.h"
#include "AudioData.h"
#include "CodeTables.h"
#include "CoverKeyCache.h"
#include "DBCovers.h"
#include "DBDriver.h"
#include "DBFirebirdIBDAC.h"
#include "DBObjectRoot.h"
#include "DBSQLite.h"
#include "DBTitles.h"
#include "DevartLiteDataModule.h"
#include "FTSLite.h"
#include "LibLookups.h"
#include "LibraryUpgrade.h"
#include "LogDebug.h"
#include "SearchBuffer.h"
#include "ServerLibrary.h"
#include "Translate.h"
#include "UserMessages.h"
#include "XMLIO.h"

#include <QFileInfo>

#include <algorithm>

using quorvel::library::TagsOf;

// oFTSModule points to the module in use, whether passed in or owned. The titles object gets plain
// pointers to the covers, the cover keys and the index, so those stay the manager's to free.
// wireTables comes last because it needs the table objects to exist.
TLibCoreManager::TLibCoreManager(TDBObjectRoot* fDBObj, TDevartLiteDataModule* fFTSModule)
    : oDBObj(fDBObj), oFTSModule(fFTSModule),
      oCoverKeys(std::make_unique<quorvel::covers::TCoverKeyCache>()) {
    if (!oFTSModule) {
        oOwnFTSModule = std::make_unique<TDevartLiteDataModule>();
        oOwnFTSModule->VacuumOnExit = false;
        oFTSModule = oOwnFTSModule.get();
    }
    oCovers = std::make_unique<TDBCovers>(fDBObj);
    oTitles = std::make_unique<TDBTitles>(fDBObj);
    oTitles->DBCovers = oCovers.get();
    oTitles->CoverKeys = oCoverKeys.get();
    oLookups = std::make_unique<quorvel::library::TLibLookups>(fDBObj);
    oFTS = std::make_unique<TFTSLite>(fDBObj, oFTSModule);
    oTitles->FTS = oFTS.get();
    wireTables();
}

// Defined here because the unique_ptr members need complete types. Members are destroyed in
// reverse order of declaration, so a module the manager owns goes after the index and the table
// objects.
TLibCoreManager::~TLibCoreManager() = default;

void TLibCoreManager::wireTables() {
    // The callbacks capture this and read oReporter when called, so a reporter set later takes
    // effect without wiring again.
    const TTextCallback prog = [this](const QString& fText) { progress(fText); };
    oTitles->ShowProgressCallBack = prog;
    oTitles->CallBack_Progress = prog;
    oLookups->SetCallbacks(prog);
    oFTS->CB_Progress = prog;
    // The tables call back into the manager, which forwards to the reporter
    // of the moment.
    auto log = [this](const QVariantList& fValues) {
        if (oReporter.Log)
            oReporter.Log(fValues);
    };
    auto err = [this](const QVariantList& fValues) {
        if (oReporter.ErrLog)
            oReporter.ErrLog(fValues);
    };
    oTitles->CallBack_Log = log;
    oTitles->CallBack_ErrLog = err;
    // Relies on each selectable tag having a lookup object; the pointer is used without a test.
    for (TEnumTags t : TagsOf(quorvel::library::SelectableTags())) {
        TCustomAudioDBObjects* o = oLookups->Object(t);
        o->CallBack_Log = log;
        o->CallBack_ErrLog = err;
    }
}

TCustomAudioDBObjects* TLibCoreManager::LookupObject(TEnumTags fTag) const {
    return oLookups->Object(fTag);
}

bool TLibCoreManager::Connected() const {
    return oDBObj && oDBObj->GetConnected();
}

// Reads the stored file name and does not test the connection.
QString TLibCoreManager::LastConnectedDB() const {
    return oDBObj ? oDBObj->DBFileName : QString();
}

bool TLibCoreManager::SaveLastFDBToXMLSettingFile(const QString& fAppName, const QString& fFile) {
    TXMLIO xml(fAppName);
    if (!xml.LoadFile())
        return false;
    // When the value cannot be set, the settings file is not written at all.
    if (!xml.CoreSetValue(QStringLiteral("database//filename"), fFile))
        return false;
    return xml.SaveFile();
}

// The steps build on each other: cached lookups belong to the previous library and are dropped
// once the new one is open, and the scratch tables are brought up to date before the index is
// opened. The result of storing the file name is ignored, so a settings file that cannot be
// written does not make the connection fail.
bool TLibCoreManager::ConnectToLib(const QString& fFile) {
    if (!oDBObj)
        return false;
    oDBObj->DisConnect();
    oDBObj->DBFileName = fFile;
    if (!oDBObj->Connect() || !oDBObj->GetConnected()) {
        quorvel::DebugTrace(QStringLiteral("ConnectToLib: cannot connect to %1").arg(fFile));
        return false;
    }
    oLookups->ForgetCache();
    if (RememberLibrary)
        SaveLastFDBToXMLSettingFile(
            oDBObj->AppName.isEmpty() ? QString::fromLatin1(quorvel::kAppName) : oDBObj->AppName, fFile);
    RedoSbuffer();
    return OpenFullTextIndex();
}

// A library on a server gets its change counter ensured before the catch-up; a local one has its
// index connected or built from the titles dump.
bool TLibCoreManager::OpenFullTextIndex() {
    if (!Connected())
        return false;
    if (ServerLibrary()) {
        if (auto* fb = dynamic_cast<TDBFirebirdIBDAC*>(oDBObj))
            quorvel::EnsureChangeCounter(*fb);
        return CatchUpFullText();
    }
    return oFTS->ConnectFTSDB_Build(TDBTitles::SqlDumpToFTS());
}

bool TLibCoreManager::ServerLibrary() const {
    return Connected() && quorvel::db::IsServerPath(oDBObj->DBFileName);
}

// Also false for a local library, so the result alone does not tell a failed catch-up from one
// that does not apply.
bool TLibCoreManager::CatchUpFullText() {
    if (!ServerLibrary())
        return false;
    return oFTS->CatchUp(TDBTitles::SqlDumpToFTS()) != TFTSLite::TCatchUp::Failed;
}

// These strings must stay equal to what SendEventToPlayerLoadLib and SendEventOpen generate, or
// listeners miss the changes.
QStringList TLibCoreManager::ChangeEventNames() const {
    return {QStringLiteral("LOADLIB"), QStringLiteral("O@") + LibraryEventName()};
}

// Does nothing without a connection or a scratch database; the cache then simply stays as it is.
void TLibCoreManager::LoadCoverKeys() {
    if (TDBSQLite* lite = Connected() ? oFTS->LibraryLite() : nullptr)
        oCoverKeys->Load(*lite);
}

void TLibCoreManager::SaveCoverKeys() {
    if (TDBSQLite* lite = Connected() ? oFTS->LibraryLite() : nullptr)
        oCoverKeys->Save(*lite);
}

QString TLibCoreManager::UnassignedText() {
    return quorvel::TrText("Unassigned");
}

// --- Lookup maintenance ---

void TLibCoreManager::ReCrossIndexLibrary(TSetEnumTags fTags, TSetEnumTags fLinked,
                                          const TTitleValues* fValues) {
    if (!Connected())
        return;
    // An empty set means all selectable tags.
    const TSetEnumTags tags =
        fTags.IsEmpty() ? quorvel::library::SelectableTags() : quorvel::library::CutToSelectable(fTags);
    TDBSQLite* mem = oFTSModule ? oFTSModule->DBobj() : nullptr;
    // The index database doubles as scratch space for the rebuild, so it is opened here if closed.
    // Should that fail, Rebuild gets a null pointer instead.
    if (mem && !mem->GetConnected())
        OpenFullTextIndex();
    oTitles->ReleaseScanStatements(); // the index switches need TITLES free
    oLookups->SetScratch(mem);
    // An empty label tells the lookups that no unassigned entry is wanted.
    const QString label = UseNoDataLabel() ? UnassignedText() : QString();
    // The single-valued tables are extracted one by one and then linked to
    // the titles together; a cancel between two tables still links those
    // already extracted.
    QList<TEnumTags> extracted, given;
    bool linked = false;
    auto link = [&] {
        // Links at most once. This needs RebuildOrder to list the single-valued tags before the
        // multi-valued ones, since a table extracted after the first call would stay unlinked.
        if (!linked) {
            oLookups->LinkFlat(extracted, *oTitles, label);
            for (TEnumTags t : std::as_const(given))
                oLookups->FinishFlat(t, *oTitles, label);
        }
        linked = true;
    };
    for (TEnumTags t : quorvel::library::RebuildOrder()) {
        if (!tags.Contains(t))
            continue;
        // Leaves only the loop: the link step and the index statistics below still run for the
        // tables already done.
        if (StopRequested())
            break;
        if (quorvel::library::IsMultiValued(t))
            link();
        progress(quorvel::TagCaption(t, quorvel::Language()));
        if (quorvel::library::IsMultiValued(t)) {
            // A tag no title has a value of is not in the list at all.
            const QList<QPair<qint64, QString>> values =
                fValues ? fValues->Values.value(t) : QList<QPair<qint64, QString>>();
            // An empty list and a null pointer differ for Rebuild: empty means the scan knows
            // there are none, null means nothing is known.
            const QList<qint64> empty = fValues ? fValues->Empty.value(t) : QList<qint64>();
            oLookups->Rebuild(t, *oTitles, mem && mem->GetConnected() ? mem : nullptr, label,
                              fValues ? &values : nullptr, fValues ? &empty : nullptr);
        } else if (fLinked.Contains(t)) {
            // Keys and rows were written during the import, so extraction is skipped and
            // FinishFlat does the rest.
            given << t;
        } else {
            oLookups->ExtractFlat(t, *oTitles);
            extracted << t;
        }
    }
    link();
    // The tables were emptied and filled again: the optimiser's counts of
    // their indexes are out of date (panel queries would scan whole tables).
    oDBObj->UpdateIndexStatistics();
}

// Multi-valued tags are patched through their link rows, single-valued ones through key columns in
// TITLES. The new values are the same for all titles in fKeys.
void TLibCoreManager::RefreshSelectablesPartial(const QList<qint64>& fKeys, TSetEnumTags fTags,
                                                const TAudioDataRead& fNewValues, bool fNewTitles) {
    if (!Connected() || fKeys.isEmpty())
        return;
    for (TEnumTags t : TagsOf(quorvel::library::MultiValuedOf(fTags))) {
        progress(quorvel::TagCaption(t, quorvel::Language()));
        // A new title without a value has no links to make or drop.
        if (!(fNewTitles && fNewValues.Tag(t).trimmed().isEmpty()))
            oLookups->Patch(t, *oTitles, fKeys, fNewValues.Tag(t), fNewTitles);
    }
    // The key columns of the single-valued tags are set by one statement
    // (with parameters: the same statement for every file of a scan).
    const QList<QPair<QString, qint64>> columns = FlatKeyColumns(fTags, fNewValues);
    if (columns.isEmpty())
        return;
    QStringList assignments;
    QVariantList values;
    for (const auto& [column, key] : columns) {
        // Placeholders are numbered from 0 and the title key comes last: two columns give ":K0",
        // ":K1" and ":NDX", matched by the two keys followed by the title's own.
        assignments << column + QStringLiteral(" = :K") + QString::number(values.size());
        values << QVariant(key);
    }
    const QString sql = QStringLiteral("UPDATE TITLES SET ") + assignments.join(QLatin1Char(',')) +
                        QStringLiteral(" WHERE NDX = :NDX");
    // The statement text stays the same for all titles; only the last value changes.
    for (qint64 k : fKeys)
        oDBObj->EXECQueryWithParameters(sql, QVariantList(values) << QVariant(k));
}

QList<QPair<QString, qint64>> TLibCoreManager::FlatKeyColumns(TSetEnumTags fTags,
                                                              const TAudioDataRead& fValues) {
    QList<QPair<QString, qint64>> columns;
    for (TEnumTags t : TagsOf(fTags)) {
        if (quorvel::library::IsMultiValued(t))
            continue;
        progress(quorvel::TagCaption(t, quorvel::Language()));
        const qint64 key = oLookups->FlatKey(t, fValues.Tag(t));
        const QString column = quorvel::library::TLibLookups::TitlesKeyColumn(t);
        // A negative key means none could be had, so the column is left out and keeps its present
        // content.
        if (key >= 0 && !column.isEmpty())
            columns.append({column, key});
    }
    return columns;
}

// Must run after the titles have been given their new keys, otherwise the old values still count
// as used.
void TLibCoreManager::DeleteStray(TSetEnumTags fTags) {
    if (!Connected())
        return;
    for (TEnumTags t : TagsOf(fTags)) {
        if (quorvel::library::IsMultiValued(t)) {
            oLookups->DeleteStray(t); // only what a scan left behind
            continue;
        }
        progress(quorvel::TagCaption(t, quorvel::Language()));
        oLookups->DeleteStray(t);
    }
}

void TLibCoreManager::UnassignedLabel(TSetEnumTags fTags, const TTitleValues* fValues) {
    if (!Connected() || !UseNoDataLabel())
        return;
    const QString label = UnassignedText();
    const QList<qint64> none;
    for (TEnumTags t : TagsOf(fTags)) {
        progress(quorvel::TagCaption(t, quorvel::Language()));
        const QList<qint64>* empty = nullptr;
        // For these two tags a scan's knowledge replaces the search. A tag missing from Empty
        // passes the empty list, not null, so that it reads as "no such titles" and not as
        // "unknown".
        if (fValues && (t == etAlbumArtists || t == etInstruments)) {
            const auto it = fValues->Empty.constFind(int(t));
            empty = it != fValues->Empty.constEnd() ? &*it : &none;
        }
        oLookups->AddUnassigned(t, *oTitles, label, empty);
    }
}

void TLibCoreManager::RefreshSelectablePanels(TSetEnumTags fTags) {
    if (!Connected())
        return;
    for (TEnumTags t : TagsOf(fTags)) {
        TCustomAudioDBObjects* o = oLookups->Object(t);
        // Only panels whose dataset is open are read again.
        if (o && o->MasterDataset() && o->MasterDataset()->Active())
            o->MasterDataset()->Refresh();
    }
}

void TLibCoreManager::RefreshSelectables(const QList<qint64>& fKeys, TSetEnumTags fTags,
                                         const TAudioDataRead& fNewValues) {
    // The order matters: titles move to their new values first, which may leave old values unused;
    // those are then deleted, the unassigned entry is brought up to date, and the panels are read
    // last to show the final state.
    RefreshSelectablesPartial(fKeys, fTags, fNewValues);
    DeleteStray(fTags);
    UnassignedLabel(fTags);
    RefreshSelectablePanels(fTags);
}

// A title whose text is blank keeps its previous entry. The index takes int keys, hence the cast.
void TLibCoreManager::UpDateFTSRecord(qint64 fKey) {
    if (!oFTS->IsFTSConnected())
        return;
    const QString text = oTitles->FTSText(fKey);
    if (text.trimmed().isEmpty())
        return;
    oFTS->InsertReplace(int(fKey), text);
}

bool TLibCoreManager::UpDateFTSRecords(const QList<QPair<qint64, QString>>& fRows) {
    // Tested before the empty list, so a closed index gives false even when there is nothing to
    // write.
    if (!oFTS->IsFTSConnected())
        return false;
    if (fRows.isEmpty())
        return true;
    // As for one title: an entry whose text is empty is left as it is.
    QList<QPair<qint64, QString>> rows;
    for (const auto& row : fRows)
        if (!row.second.trimmed().isEmpty())
            rows << row;
    return oFTS->InsertReplaceRows(rows);
}

void TLibCoreManager::DbObjectsCloseAll() {
    if (!Connected())
        return;
    progress(QStringLiteral("Begin Closing tables"));
    for (TEnumTags t : TagsOf(quorvel::library::SelectableTags()))
        oLookups->Object(t)->Close();
    oTitles->Close();
    progress(QStringLiteral("End Closing tables"));
}

void TLibCoreManager::DbObjectsSQLAll() {
    if (!Connected())
        return;
    for (TEnumTags t : TagsOf(quorvel::library::SelectableTags())) {
        TCustomAudioDBObjects* o = oLookups->Object(t);
        // A dataset that exists already is kept and only given its statement again.
        if (!o->MasterDataset())
            o->CreateMasterDataset(nullptr, true);
        o->PrepareMasterDataset(o->SelectAllSQL(QStringLiteral("T")), true);
    }
    if (!oTitles->MasterDataset())
        oTitles->CreateMasterDataset(nullptr, true);
    oTitles->PrepareMasterDataset(TDBTitles::ColumnList(), true);
}

// Shows the warning only when a duplicate was found; an empty result means none, or no connection.
QString TLibCoreManager::CheckForDuplicateCodes() {
    if (!Connected())
        return QString();
    // The casts are unchecked and rely on the lookups holding exactly these classes for the two
    // tags.
    const QString genres = static_cast<TDBGenres*>(oLookups->Object(etGenre))->CheckDuplicateCodes();
    const QString instruments =
        static_cast<TDBInstruments*>(oLookups->Object(etInstruments))->CheckDuplicateCodes();
    if (genres.isEmpty() && instruments.isEmpty())
        return QString();
    QString text = quorvel::TrText("Warning!") + QStringLiteral("\n\n");
    if (!genres.isEmpty())
        text += quorvel::TagCaption(etGenre, quorvel::Language()) + QLatin1Char('\n') + genres;
    if (!instruments.isEmpty())
        text += quorvel::TagCaption(etInstruments, quorvel::Language()) + QLatin1Char('\n') + instruments;
    quorvel::ShowWarning(text);
    return text;
}

// --- Events ---

QString TLibCoreManager::LibraryEventName() const {
    // Only the last suffix is cut: "Music.old.fdb" gives "MUSIC.OLD". Sender and listener must use
    // the same file name to meet on the event.
    return QFileInfo(LastConnectedDB()).completeBaseName().toUpper();
}

void TLibCoreManager::SendEventOpen() {
    if (Connected())
        oDBObj->GenerateEvent(QStringLiteral("O@") + LibraryEventName());
}

void TLibCoreManager::SendEventClose() {
    if (Connected())
        oDBObj->GenerateEvent(QStringLiteral("C@") + LibraryEventName());
}

void TLibCoreManager::SendEventToPlayerLoadLib() {
    if (Connected())
        oDBObj->GenerateEvent(QStringLiteral("LOADLIB"));
}

// --- Free-text filter ---

void TLibCoreManager::SetFilteringMode(bool fOn) {
    // Switching in either direction empties the buffer, and oBufferKeys is cleared with it so that
    // it never names titles of an earlier search.
    oFilteringMode = fOn;
    oBufferKeys.clear();
    if (Connected())
        oDBObj->EXECQuery(QStringLiteral("DELETE from SBUFFER"), true, true);
}

// Returns 0 both when nothing is found and when the buffer cannot be written. Filtering stays on
// in either case.
int TLibCoreManager::SetSearchParametersNew2(const QString& fText) {
    SetFilteringMode(true);
    const QList<qint64> keys = FullTextKeys(fText);
    if (keys.isEmpty() || !WriteSearchBuffer(keys))
        return 0;
    return int(keys.size());
}

QList<qint64> TLibCoreManager::FullTextKeys(const QString& fText) {
    if (!Connected())
        return {};
    if (!oFTS->IsFTSConnected())
        OpenFullTextIndex();
    QList<int> found;
    if (!oFTS->Search(fText, found))
        return {};
    QList<qint64> keys(found.begin(), found.end());
    // Sorting comes first because unique removes only neighbouring repeats: 7, 3, 7 becomes 3, 7,
    // 7 and then 3, 7.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

bool TLibCoreManager::WriteSearchBuffer(const QList<qint64>& fKeys) {
    // Cleared before the write, so a failure leaves no keys remembered for a buffer that does not
    // hold them.
    oBufferKeys.clear();
    if (!Connected() || !quorvel::library::FillSearchBuffer(oDBObj, fKeys))
        return false;
    oBufferKeys = fKeys;
    // Callers may pass keys in any order and repeated, so the promise made for oBufferKeys is
    // established here again.
    std::sort(oBufferKeys.begin(), oBufferKeys.end());
    oBufferKeys.erase(std::unique(oBufferKeys.begin(), oBufferKeys.end()), oBufferKeys.end());
    return true;
}

void TLibCoreManager::RedoSbuffer() {
    if (Connected())
        quorvel::EnsureScratchTables(oDBObj);
}
