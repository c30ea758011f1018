/*
 * Turns panel selections, ratings and search results into SQL for the titles grid and the lookup
 * panels, then opens their datasets. Panels, SelectedValues and SelectedKeyValues are read by the
 * same index, and TitleSQL holds the titles query in pieces, the SELECT first. RequeryAllData
 * builds those pieces from the selections, and PanelConditions reuses what follows the SELECT to
 * narrow the panels. A text search goes through the SBUFFER table instead: FilterLibrary writes
 * the found keys there, may start reading the first titles on a second attachment, and hands over
 * to RequeryFromSearch2 through oTitlesHead. A rating or recently-added condition is held apart,
 * in oOtherConditionsSQL.
 */
#include "LibManagerPlayer.h"

#include "BufferPanels.h"
#include "CustomAudioDBObjects.h"
#include "DBColumnStore.h"
#include "DBObjectRoot.h"
#include "DBTitles.h"
#include "FlatLookups.h"
#include "KeyedTitles.h"
#include "LibLookups.h"
#include "LogDebug.h"
#include "ResultSnapshot.h"
#include "SearchBuffer.h"
#include "SideReader.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {
// Two ways to limit titles to the search buffer. The join serves a query without a WHERE; the
// EXISTS form begins with AND, so it has to follow a condition already there.
const QString kBufferJoin = QStringLiteral("INNER JOIN SBUFFER ON (T.NDX = SBUFFER.TITLESNDX)");
const QString kBufferExists =
    QStringLiteral("AND EXISTS(SELECT Z.TITLESNDX FROM SBUFFER Z WHERE Z.TITLESNDX = T.NDX)");
} // namespace

TLibManagerPlayer::TLibManagerPlayer(TDBObjectRoot* fDBObj, TDevartLiteDataModule* fFTSModule)
    : TLibManager(fDBObj, fFTSModule) {}

TLibManagerPlayer::~TLibManagerPlayer() = default;

void TLibManagerPlayer::ClearInputs() {
    Panels.clear();
    SelectedValues.clear();
    SelectedKeyValues.clear();
}

void TLibManagerPlayer::PanelSelected(bool fSelected, TEnumTags fTag) {
    oIsSelected = fSelected;
    oSelectedPanelTag = fTag;
}

// A panel picked for the first time is appended to Panels, so its place records the order of
// selection; picking in it again replaces its value and keeps its place.
void TLibManagerPlayer::SelectInPanel(TEnumTags fTag, const QString& fKey, const QString& fCaption) {
    qsizetype i = Panels.indexOf(fTag);
    if (i < 0) {
        Panels << fTag;
        i = Panels.size() - 1;
    }
    // Both lists must reach index i before it is assigned: with three panels and one stored value,
    // two empty ones are added.
    while (SelectedValues.size() < Panels.size())
        SelectedValues << QString();
    while (SelectedKeyValues.size() < Panels.size())
        SelectedKeyValues << QString();
    SelectedValues[i] = fCaption;
    SelectedKeyValues[i] = fKey;
    PanelSelected(true, fTag);
}

// Items 0 to 5 run from the highest rating down: item 0 gives "5", item 1 gives "4", item 5 gives
// "0". The words for items 6 to 8 must stay the same as those RatingCondition tests.
QString TLibManagerPlayer::RatingCode(int fItem) {
    if (fItem >= 0 && fItem <= 5)
        return QString::number(5 - fItem);
    switch (fItem) {
    case 6:
        return QStringLiteral("All");
    case 7:
        return QStringLiteral("No0");
    case 8:
        return QStringLiteral("NULL");
    default:
        return QString();
    }
}

QString TLibManagerPlayer::RatingCondition(const QString& fCode) {
    // The two alternatives of "not rated" are kept together in parentheses,
    // so that the condition narrows along with the conditions joined to it.
    if (fCode == QLatin1String("NULL"))
        return QStringLiteral("((T.RATING IS NULL) OR (T.RATING=''))");
    if (fCode == QLatin1String("All"))
        return QStringLiteral("(T.RATING IS NOT NULL)");
    // In SQL a NULL rating does not pass this comparison, so unrated titles are left out along
    // with those rated 0.
    if (fCode == QLatin1String("No0"))
        return QStringLiteral("(T.RATING >") + SQLQuote(QStringLiteral("0")) + QLatin1Char(')');
    return QStringLiteral("(T.RATING = ") + SQLQuote(fCode) + QLatin1Char(')');
}

TDBDataset* TLibManagerPlayer::TitlesDataset() const {
    return oTitles->MasterDataset();
}

// The result is null for a tag without a lookup object, so callers must test it.
TDBDataset* TLibManagerPlayer::PanelDataset(TEnumTags fTag) const {
    TCustomAudioDBObjects* o = LookupObject(fTag);
    return o ? o->MasterDataset() : nullptr;
}

// Opens the titles grid in one read. The hook, the extra condition and the split must all be set
// before Open, which is why the dataset is prepared with false here. fHeadMiddle is the last key
// already being read on the other attachment.
void TLibManagerPlayer::openTitles(const QString& fSQL, bool fWithExtra, std::optional<qint64> fHeadMiddle) {
    if (!Connected())
        return;
    if (!oTitles->MasterDataset())
        oTitles->CreateMasterDataset(nullptr, true);
    TDBDataset* titles = oTitles->MasterDataset();
    titles->SetFirstRowsHook(oFirstTitlesRows, oFirstTitlesHook);
    // The rating or recently-added condition is part of the one read (not a
    // second read of the titles after a first without it).
    const bool extra = fWithExtra && oOTHERConditions && !oOtherConditionsSQL.isEmpty();
    oTitles->PrepareMasterDataset(fSQL, false);
    if (extra)
        titles->AddWhere(oOtherConditionsSQL);
    if (fHeadMiddle)
        titles->SetSplitHeadStarted(QStringLiteral("SBUFFER.TITLESNDX"), *fHeadMiddle);
    // A failed open is traced and not returned: callers carry on with their panels.
    QString err;
    if (!titles->Open(&err))
        quorvel::DebugTrace(QStringLiteral("openTitles: ") + err);
}

void TLibManagerPlayer::SetFirstTitlesHook(int fRows,
                                           std::function<void(const quorvel::db::TResultSnapshot&)> fHook) {
    // The row count is set before fHook is moved from, since the move leaves it unusable for the
    // test. An empty hook gives a count of 0. The pair reaches the dataset at the next openTitles.
    oFirstTitlesRows = fHook ? fRows : 0;
    oFirstTitlesHook = std::move(fHook);
}

bool TLibManagerPlayer::openPanel(TEnumTags fTag, const QString& fConditions) {
    TCustomAudioDBObjects* o = LookupObject(fTag);
    if (!o || !Connected())
        return false;
    return openPanelSQL(fTag, o->SelectPanelSQL(fConditions));
}

bool TLibManagerPlayer::openPanelSQL(TEnumTags fTag, const QString& fSQL) {
    TCustomAudioDBObjects* o = LookupObject(fTag);
    if (!o || !Connected())
        return false;
    // A panel whose query does not prepare keeps its content.
    if (!oDBObj->CheckSQL(fSQL))
        return false;
    if (!o->MasterDataset())
        o->CreateMasterDataset(nullptr, true);
    // Prepared with true, unlike the titles, as no condition is added afterwards. The display
    // callback comes after it, so that it finds the new content.
    o->PrepareMasterDataset(fSQL, true);
    if (Call_BackDisplayPanels)
        Call_BackDisplayPanels(fTag);
    return true;
}

void TLibManagerPlayer::requeryPanelsFrom(int fFirst, const QString& fConditions) {
    const TSetEnumTags selectable = quorvel::library::SelectableTags();
    for (int i = fFirst < 0 ? 0 : fFirst; i < Panels.size(); ++i)
        if (selectable.Contains(Panels.at(i)))
            openPanel(Panels.at(i), fConditions);
}

QString TLibManagerPlayer::PanelConditions() const {
    // Leaves out the SELECT: from the pieces SELECT, join, WHERE, condition, the panels receive
    // the last three, on lines of their own.
    QString text = TitleSQL.mid(1).join(kCRLF);
    if (oOTHERConditions && !oOtherConditionsSQL.isEmpty()) {
        // Without a WHERE of its own the extra condition starts one.
        const bool hasWhere = TitleSQL.contains(QStringLiteral("WHERE"));
        text += (hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + oOtherConditionsSQL;
    }
    return text;
}

// Rebuilds TitleSQL from the selections in three steps: a condition and a join from the panels,
// the joins without repeats, then the WHERE. TitleSQL is ready even when there is no connection to
// run it.
void TLibManagerPlayer::RequeryAllData() {
    oWhereConditions.clear();
    oTITLESTableJoints.clear();
    oUseTableJoint.clear();
    for (int i = 0; i < Panels.size(); ++i) {
        TCustomAudioDBObjects* o = LookupObject(Panels.at(i));
        bool use = false;
        QString where, join;
        // value(i) gives an empty text past the end of a list, so panels without a stored
        // selection are accepted.
        if (o) {
            where = o->TitlesWhereSQL(SelectedKeyValues.value(i), SelectedValues.value(i), use);
            join = o->TitlesTableJoint();
        }
        oWhereConditions << where;
        oTITLESTableJoints << join;
        oUseTableJoint << use;
    }
    TitleSQL = QStringList{TDBTitles::ColumnList()};
    QStringList joined;
    // Two panels may need the same join; it is written once, since repeating it would name the
    // same table twice in the query.
    for (int i = 0; i < Panels.size(); ++i)
        if (oUseTableJoint.at(i) && !oTITLESTableJoints.at(i).isEmpty() &&
            !joined.contains(oTITLESTableJoints.at(i))) {
            TitleSQL << oTITLESTableJoints.at(i);
            joined << oTITLESTableJoints.at(i);
        }
    QStringList fragments;
    for (const QString& w : std::as_const(oWhereConditions))
        if (!w.isEmpty())
            fragments << w + QStringLiteral(" AND");
    const bool hasWhere = !fragments.isEmpty();
    if (hasWhere) {
        // Removes the four characters of the final " AND": "A AND", "B AND" becomes "A AND", "B".
        fragments.last().chop(4);
        TitleSQL << QStringLiteral("WHERE") << fragments;
    }
    if (oFilteringMode) {
        if (hasWhere)
            TitleSQL << kBufferExists;
        else
            TitleSQL = QStringList{TDBTitles::ColumnList(), kBufferJoin};
    }
    if (!Connected())
        return;
    // The rating or recently-added condition is added to the dataset by openTitles and to the
    // panels by PanelConditions, and so is not put in TitleSQL.
    openTitles(TitleSQL.join(kCRLF), true);
    // The selected panel and those before it keep their lists; those after it are narrowed. With
    // the second of four panels selected (index 1), panels 2 and 3 are read again; with none
    // found, all are.
    const int selected = int(Panels.indexOf(oSelectedPanelTag));
    requeryPanelsFrom(selected < 0 ? 0 : selected + 1, PanelConditions());
}

// Builds the SELECT of a search, with the key columns of the single-valued panels added so that
// their keys come with the titles. The cast also passes over tags without a lookup object.
// PrepareSearch, startTitlesHead and RequeryFromSearch2 share this text, so both parts of a split
// read have the same columns.
QString TLibManagerPlayer::searchTitlesSelect(QList<TEnumTags>* fFlat) const {
    const TSetEnumTags selectable = quorvel::library::SelectableTags();
    QList<TEnumTags> flat;
    for (TEnumTags t : std::as_const(Panels))
        if (selectable.Contains(t) && dynamic_cast<TDBFlatLookup*>(LookupObject(t)))
            flat << t;
    if (fFlat)
        *fFlat = flat;
    return quorvel::library::WithKeyColumns(TDBTitles::ColumnList(), flat);
}

// Returns the last key of the part started, or nothing when the titles are to be read in one
// piece. Of 9,000 keys, if that reaches kSplitReadFrom, 6,000 go to the side reader and the
// 6,000th is returned. That key divides the read by value, so the keys must be in ascending order.
std::optional<qint64> TLibManagerPlayer::startTitlesHead(const QList<qint64>& fKeys) {
    if (fKeys.size() < kSplitReadFrom || !Connected())
        return std::nullopt;
    quorvel::db::TSideReader* side = oDBObj->SideRowReader();
    const QString sql = quorvel::library::TitlesByKeySQL(searchTitlesSelect());
    if (!side || sql.isEmpty())
        return std::nullopt;
    // Two thirds: this connection writes the buffer meanwhile, then reads
    // the rest through it.
    const QList<qint64> head = fKeys.first(fKeys.size() * 2 / 3);
    // The grid shows the first rows of the head as soon as they are read.
    std::function<void(const quorvel::db::TColumnStore&)> first;
    // The hook is copied into the lambda, so replacing it later does not affect a read under way.
    // The rows are copied too, into a store the snapshot can keep after the call.
    if (oFirstTitlesHook)
        first = [hook = oFirstTitlesHook](const quorvel::db::TColumnStore& fRows) {
            hook(quorvel::db::TResultSnapshot(std::make_shared<const quorvel::db::TColumnStore>(fRows)));
        };
    // A screenful or two is enough to show: the whole answer follows soon.
    constexpr int kHeadShown = 150;
    side->StartRows(sql, quorvel::library::KeyListRuns(head), std::min(oFirstTitlesRows, kHeadShown),
                    std::move(first));
    return head.last();
}

// fPanels grows in step with the result, so statement i belongs to panel i; RequeryFromSearch2
// relies on this to match the answers. A panel without link SQL enters neither list.
QStringList TLibManagerPlayer::searchLinkSQL(QList<TEnumTags>& fPanels, const QList<TEnumTags>& fFlat) const {
    const TSetEnumTags selectable = quorvel::library::SelectableTags();
    QStringList out;
    for (TEnumTags t : std::as_const(Panels)) {
        if (!selectable.Contains(t) || fFlat.contains(t))
            continue;
        if (const QString sql = quorvel::library::LinkKeysByKeySQL(t); !sql.isEmpty()) {
            fPanels << t;
            out << sql;
        }
    }
    return out;
}

// Prepares on the side attachments the statements a search will run. Their texts depend on Panels,
// so call this once the panels are set, and again if they change.
void TLibManagerPlayer::PrepareSearch() {
    if (!Connected())
        return;
    QList<TEnumTags> flat, multi;
    const QString select = searchTitlesSelect(&flat);
    if (quorvel::db::TSideReader* side = oDBObj->SideReader())
        side->Prepare(searchLinkSQL(multi, flat));
    if (quorvel::db::TSideReader* side = oDBObj->SideRowReader())
        side->Prepare({quorvel::library::TitlesByKeySQL(select)});
}

void TLibManagerPlayer::RequeryFromSearch2() {
    oOTHERConditions = false;
    oOtherConditionsSQL.clear();
    TitleSQL = QStringList{TDBTitles::ColumnList(), kBufferJoin};
    // Takes the head and clears the member, even when not connected, so that a later search cannot
    // split at an old key.
    std::optional<qint64> head = std::exchange(oTitlesHead, std::nullopt);
    if (!Connected())
        return;
    // The single-valued panels come from the key columns of the titles found,
    // read with them; album artists and instruments from their link tables.
    const TSetEnumTags selectable = quorvel::library::SelectableTags();
    QList<TEnumTags> flat, multi;
    const QString select = searchTitlesSelect(&flat);
    const QStringList multiSQL = searchLinkSQL(multi, flat);
    // The link keys are read by a second attachment while this one reads the
    // titles: by the keys written to the buffer (its rows are this
    // connection's own), when the buffer was filled with known keys.
    quorvel::db::TSideReader* side =
        multi.isEmpty() || oBufferKeys.isEmpty() ? nullptr : oDBObj->SideReader();
    // Started before the titles are opened and waited for after them, so that the two reads
    // overlap.
    if (side)
        side->Start(multiSQL, quorvel::library::KeyListRuns(oBufferKeys));
    // Many titles: the first ones by key on the other attachment, the rest
    // through the buffer here.
    if (!head)
        head = startTitlesHead(oBufferKeys);
    openTitles(select + kCRLF + kBufferJoin, false, head);
    QHash<int, QSet<qint64>> keys;
    const bool haveKeys = !flat.isEmpty() && quorvel::library::TitleKeysOf(TitlesDataset(), flat, keys);
    QHash<int, std::optional<QSet<qint64>>> sideKeys;
    if (side) {
        const QList<std::optional<QSet<qint64>>> found = side->Wait();
        for (int i = 0; i < int(found.size()) && i < int(multi.size()); ++i)
            sideKeys.insert(int(multi[i]), found[i]);
    }
    for (TEnumTags t : std::as_const(Panels)) {
        if (!selectable.Contains(t))
            continue;
        QSet<qint64> linked;
        // Empty when the side reader was not used or gave no answer for this panel; the buffer is
        // then tried on this connection.
        const std::optional<QSet<qint64>> fromSide = sideKeys.value(int(t));
        if (fromSide)
            linked = *fromSide;
        // A panel whose keys are known is opened from them; otherwise it runs its own query joined
        // to the buffer. openPanel makes the display callback itself, so it is called here for the
        // first case alone.
        if ((haveKeys && flat.contains(t)) ||
            (multi.contains(t) && (fromSide || quorvel::library::BufferedLinkKeys(oDBObj, t, linked)))) {
            if (quorvel::library::OpenBufferPanel(oDBObj, LookupObject(t), t,
                                                  flat.contains(t) ? keys.value(int(t)) : linked) &&
                Call_BackDisplayPanels)
                Call_BackDisplayPanels(t);
        } else {
            openPanel(t, kBufferJoin);
        }
    }
}

void TLibManagerPlayer::RequeryFromSearchFavorite(const QString& fCode) {
    const QString condition = RatingCondition(fCode);
    oOTHERConditions = true;
    oOtherConditionsSQL = condition;
    TitleSQL = QStringList{TDBTitles::ColumnList() + QStringLiteral(" WHERE") + condition};
    if (!Connected())
        return;
    // False, because the condition is already in the text; true would add it a second time.
    openTitles(TitleSQL.first(), false);
    requeryPanelsFrom(0, QStringLiteral(" WHERE") + condition + QStringLiteral(" AND ") + condition);
}

// The condition comes back from oTitles with the query, and narrows the panels to the same titles.
// Without a connection the previous state is left untouched.
void TLibManagerPlayer::RequeryLastEntries(int fCount) {
    if (!Connected())
        return;
    QString condition;
    const QString sql = oTitles->RequeryLastEntries(fCount, condition);
    oOTHERConditions = true;
    oOtherConditionsSQL = condition;
    TitleSQL = QStringList{sql};
    openTitles(sql, false);
    requeryPanelsFrom(0, QStringLiteral(" WHERE") + condition);
    SetFilteringMode(false);
}

void TLibManagerPlayer::FixedSearchPanel(TEnumTags fTag) {
    if (TitleSQL.isEmpty())
        TitleSQL = QStringList{TDBTitles::ColumnList()};
    openPanel(fTag, PanelConditions());
}

void TLibManagerPlayer::ReloadLibraryData() {
    SetFilteringMode(false);
    oOTHERConditions = false;
    oOtherConditionsSQL.clear();
    // The texts are emptied in place, so the lists keep their length and still match Panels by
    // index.
    for (QString& v : SelectedValues)
        v.clear();
    for (QString& k : SelectedKeyValues)
        k.clear();
    oIsSelected = false;
    TitleSQL = QStringList{TDBTitles::ColumnList()};
    if (!Connected())
        return;
    // The panels list whole tables: they come first, and can be shown while
    // every title is read. (Reading the titles in two halves side by side
    // was tried: no quicker on two busy cores, and a third more memory.)
    requeryPanelsFrom(0, QString());
    if (oPanelsReadHook)
        oPanelsReadHook();
    openTitles(TitleSQL.first(), false);
}

void TLibManagerPlayer::SetPanelsReadHook(std::function<void()> fHook) { oPanelsReadHook = std::move(fHook); }

// Without filter fields nothing changes; a blank text brings back the whole library.
void TLibManagerPlayer::FilterLibrary(const QString& fText) {
    if (FilterFields.isEmpty())
        return;
    if (fText.trimmed().isEmpty()) {
        ReloadLibraryData();
        return;
    }
    // As SetSearchParametersNew2, but when many titles are found the first
    // ones are read by key through the second attachment while this
    // connection writes the buffer.
       const QList<qint64> keys = FullTextKeys(fText);
    std::optional<qint64> head = startTitlesHead(keys);
    SetFilteringMode(true);
    // A head exists only if startTitlesHead found a side reader, so the pointer needs no test
    // here.
    if (!keys.isEmpty() && !WriteSearchBuffer(keys) && head) {
        // The buffer could not be written (it is left empty, and so is the
        // filter): the titles read meanwhile are dropped.
        oDBObj->SideRowReader()->DropRows();
        head.reset();
    }
    // Handed over through the member, which RequeryFromSearch2 empties. When it holds nothing,
    // that method may still start a head from the buffer's keys.
    oTitlesHead = head;
    // The panels drop their selections and list everything again.
    for (QString& v : SelectedValues)
        v.clear();
    for (QString& k : SelectedKeyValues)
        k.clear();
    oIsSelected = false;
    RequeryFromSearch2();
}

// Keys in the order of the grid's rows; empty when the titles are not open.
QList<qint64> TLibManagerPlayer::TitleKeys() const {
    QList<qint64> out;
    TDBDataset* ds = TitlesDataset();
    if (!ds || !ds->Active())
        return out;
    const int col = ds->FieldIndex(QStringLiteral("NDX"));
    for (int r = 0; r < ds->RecordCount(); ++r)
        out << ds->Value(r, col).toLongLong();
    return out;
}

QStringList TLibManagerPlayer::PanelValues(TEnumTags fTag) const {
    QStringList out;
    TDBDataset* ds = PanelDataset(fTag);
    TCustomAudioDBObjects* o = LookupObject(fTag);
    if (!ds || !ds->Active() || !o)
        return out;
    // Without its own field in the result, the panel shows the second column, or the first when
    // there is just one.
    int col = ds->FieldIndex(o->IndexOfField);
    if (col < 0)
        col = ds->FieldCount() > 1 ? 1 : 0;
    for (int r = 0; r < ds->RecordCount(); ++r)
        out << ds->Value(r, col).toString();
    return out;
}
