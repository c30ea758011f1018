/*
 * Runs a row of selection panels as one cascading filter over the library. A choice in a panel
 * resets the panels to its right and the fixed panel, then requery sends the choices left, with
 * text, rating and recent count, to the worker. The answer comes back by signal as panelsReady and
 * selectionReady, matched by requery id, and fills the panels. Choices to be restored wait in
 * oPending and are applied one per answer. oLayout holds the order, widths and fixed panel; after
 * changing its order or fixed panel, relayout must run before the requery.
 */
#include "browser/SelectionBrowser.h"

#include "browser/AlbumArtistFilter.h"
#include "browser/BrowserTexts.h"
#include "CheckListForm.h"
#include "browser/ColumnDialog.h"
#include "browser/PanelKinds.h"
#include "browser/PanelSplitter.h"
#include "browser/SelectionPanel.h"
#include "browser/WorkerCalls.h"

#include "AppContext.h"
#include "DBCovers.h"
#include "FlatLookups.h"
#include "IOKeeper.h"
#include "Language.h"
#include "LibManagerPlayer.h"
#include "LibraryWorker.h"
#include "LibrarySession.h"
#include "PlayerController.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>

namespace quorvel::browser {

using quorvel::context::TPanelChoice;
using quorvel::context::TSelectionRequest;
using quorvel::context::TSelectionResult;

namespace {
// Busy cursor for a scope.
struct TBusy {
    // Qt keeps override cursors on a stack, so scopes may nest, as when SetFixedPanel calls
    // relayout; each destructor takes off just the cursor its constructor put on.
    TBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusy() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

// The panels are built before the worker's signals are connected, because the handlers reach into
// them. No requery is sent from here: the first one comes with ConnectionChanged, a restored
// layout or another call that changes the selection.
TSelectionBrowser::TSelectionBrowser(quorvel::context::TAppContext& fContext, QWidget* fParent)
    : QWidget(fParent), oContext(fContext) {
    RegisterBrowserTexts();
    setObjectName(QStringLiteral("SelectionBrowser"));
    build();
    auto& worker = oContext.Worker();
    oCalls = new TWorkerCalls(worker, this);
    connect(&worker, &quorvel::context::TLibraryWorker::SelectionReady, this, &TSelectionBrowser::selectionReady);
    connect(&worker, &quorvel::context::TLibraryWorker::PanelsReady, this, &TSelectionBrowser::panelsReady);
    connect(&worker, &quorvel::context::TLibraryWorker::ConnectionChanged, this,
            [this](quint64, bool fConnected, const QString&, const QString&) {
                oConnected = fConnected;
                if (fConnected) {
                    ReloadAll();
                } else {
                    // Choices still waiting belong to rows that are gone now, so they are dropped
                    // and not applied after a reconnection.
                    oPending.clear();
                    for (TSelectionPanel* p : std::as_const(oPanels))
                        p->ClearRows();
                }
            });
    oConnected = worker.IsConnected();
    relayout();
}

TSelectionBrowser::~TSelectionBrowser() = default;

// Creates a panel for every frame tag once and hides it; relayout later shows those the layout
// names and only moves them about, so the connections made in wire last as long as the browser.
void TSelectionBrowser::build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    oSplitter = new TPanelSplitter(this);
    row->addWidget(oSplitter);
    for (TEnumTags t : FrameTags()) {
        auto* panel = new TSelectionPanel(t, oSplitter);
        oPanels.insert(int(t), panel);
        oSplitter->addWidget(panel);
        panel->hide();
        wire(panel);
    }
    // The fixed panel takes what the floating panels leave.
    for (TEnumTags t : {etAlbum, etComposition}) {
        QSizePolicy policy = Panel(t)->sizePolicy();
        policy.setHorizontalStretch(1);
        Panel(t)->setSizePolicy(policy);
    }
    // The album and composition panels take no part in panel dragging.
    Panel(etAlbum)->SetPanelDrag(false);
    Panel(etComposition)->SetPanelDrag(false);
    // QSplitter sends splitterMoved when a handle is moved but not for setSizes, so code that sets
    // sizes itself has to see to oLayout.Widths on its own.
    connect(oSplitter, &QSplitter::splitterMoved, this, [this] { syncWidths(); });

    // The panel menu's play commands also answer their keys inside the browser.
    struct TKey {
        QKeySequence Keys;
        void (TSelectionBrowser::*Slot)();
    };
    // The same keys are shown in showPanelMenu, so a change has to be made in both places. These
    // actions work while the menu is closed, as long as the focus is in the browser or one of its
    // children.
    const TKey keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Y), &TSelectionBrowser::PlayNow},
                         {QKeySequence(Qt::CTRL | Qt::Key_N), &TSelectionBrowser::PlayNext},
                         {QKeySequence(Qt::CTRL | Qt::Key_L), &TSelectionBrowser::PlayLast},
                         {QKeySequence(Qt::CTRL | Qt::Key_F), &TSelectionBrowser::PlayFirst}};
    for (const TKey& k : keys) {
        auto* a = new QAction(this);
        a->setShortcut(k.Keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, k.Slot);
        addAction(a);
    }
    auto* erase = new QAction(this);
    erase->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    erase->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(erase, &QAction::triggered, this, [this] { RandomProgram(true); });
    addAction(erase);
    auto* append = new QAction(this);
    append->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    append->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(append, &QAction::triggered, this, [this] { RandomProgram(false); });
    addAction(append);
}

void TSelectionBrowser::wire(TSelectionPanel* fPanel) {
    const TEnumTags tag = fPanel->Tag();
    connect(fPanel, &TSelectionPanel::Selected, this, &TSelectionBrowser::panelSelected);
    connect(fPanel, &TSelectionPanel::PlayFirst, this, &TSelectionBrowser::PlayFirst);
    connect(fPanel, &TSelectionPanel::HeaderMenuRequested, this, &TSelectionBrowser::ShowColumnMenu);
    connect(fPanel, &TSelectionPanel::PanelMenuRequested, this, &TSelectionBrowser::showPanelMenu);
    connect(fPanel, &TSelectionPanel::PanelDropped, this, &TSelectionBrowser::MovePanel);
    // Widths are noted by tag when the drag starts, so that MovePanel can give each panel the
    // width it had at that moment, whatever slot it ends up in.
    connect(fPanel, &TSelectionPanel::HeaderDragStarted, this, [this] {
        oDragWidths.clear();
        for (int i = 0; i < oLayout.Order.size(); ++i)
            oDragWidths.insert(int(oLayout.Order.at(i)), oLayout.Widths.value(i));
    });
    // Only the two fixed panels have artwork and the switch between them. The tag is captured, so
    // a cover is fetched for the panel that asked even if the other one has become the fixed panel
    // since.
    if (IsFixedTag(tag)) {
        connect(fPanel, &TSelectionPanel::CoverWanted, this,
                [this, tag](const QString& fKey) { fetchCover(tag, fKey); });
        connect(fPanel, &TSelectionPanel::ArtworkClicked, this, &TSelectionBrowser::ArtworkRequested);
        connect(fPanel, &TSelectionPanel::SwitchFixedClicked, this,
                [this, tag] { SetFixedPanel(tag == etAlbum ? etComposition : etAlbum); });
        connect(fPanel, &TSelectionPanel::CoversToggled, this, &TSelectionBrowser::SetShowCover);
    }
    if (tag == etAlbumArtists)
        connect(fPanel, &TSelectionPanel::NameFilterClicked, this, &TSelectionBrowser::filterAlbumArtists);
}

// Gives nullptr for a tag that has no panel; callers that take tags from outside test for it.
TSelectionPanel* TSelectionBrowser::Panel(TEnumTags fTag) const {
    return oPanels.value(int(fTag), nullptr);
}

// Busy from the moment requery stores a new id until selectionReady shows that id, and also while
// a call such as a cover fetch is pending. Rows shown early by panelsReady do not end it.
bool TSelectionBrowser::Busy() const {
    return oShownRequery != oLastRequery || oCalls->Pending() > 0;
}

// --- layout ---

QList<TSelectionBrowser::TPending> TSelectionBrowser::currentSelections() const {
    // Choices are kept by key, from left to right, and the fixed panel's choice is left out. This
    // has to be read before the panels are reset, since it asks the panels themselves.
    QList<TPending> out;
    for (TEnumTags t : oLayout.Order)
        if (TSelectionPanel* p = Panel(t); p->HasSelection() && !p->Caption().isEmpty())
            out << TPending{t, p->Key(), {}, {}, false};
    return out;
}

// Puts the splitter in the order of oLayout: floating panel i becomes widget i and the fixed panel
// follows the last of them. syncWidths, applyWidths and the open and close calls rely on these
// equal indexes.
void TSelectionBrowser::relayout() {
    TBusy busy;
    setUpdatesEnabled(false);
    for (TSelectionPanel* p : std::as_const(oPanels))
        p->hide();
    int i = 0;
    for (TEnumTags t : oLayout.Order) {
        // For a widget the splitter already holds, insertWidget moves it to the new index, so
        // nothing is created or deleted here.
        oSplitter->insertWidget(i, Panel(t));
        oSplitter->setCollapsible(i, true);
        Panel(t)->show();
        ++i;
    }
    TSelectionPanel* fixed = FixedPanel();
    oSplitter->insertWidget(i, fixed);
    oSplitter->setCollapsible(i, false);
    fixed->show();
    applyWidths();
    setUpdatesEnabled(true);
    update();
}

// Floating panels get their stored widths and the fixed panel the rest. With widths 150 and 120 in
// a browser 800 wide, used is 158 + 128 = 286 and the fixed panel gets 514. Hidden panels also
// count as splitter widgets, so the list has an entry for each, left at 0.
void TSelectionBrowser::applyWidths() {
    const int n = oSplitter->count();
    QList<int> sizes(n, 0);
    int used = 0;
    for (int i = 0; i < oLayout.Order.size(); ++i) {
        sizes[i] = std::max(0, oLayout.Widths.value(i, TBrowserLayout::kSlotWidth));
        used += sizes[i] + TPanelSplitter::kHandleWidth;
    }
    const int fixedIndex = int(oLayout.Order.size());
    // In a narrow browser the sum may exceed the real width; QSplitter then shares out the
    // shortage among the widgets.
    sizes[fixedIndex] = std::max(200, width() - used);
    oSplitter->setSizes(sizes);
}

// Copies the splitter's sizes back into the layout, which is what WriteLayout saves. A panel
// dragged shut is stored as 0.
void TSelectionBrowser::syncWidths() {
    const QList<int> sizes = oSplitter->sizes();
    for (int i = 0; i < oLayout.Order.size() && i < sizes.size(); ++i)
        if (!Panel(oLayout.Order.at(i))->isHidden())
            oLayout.Widths[i] = sizes.at(i);
}

void TSelectionBrowser::RestoreLayout(const QString& fFixed, const QString& fOrder, const QString& fWidths) {
    oLayout.ReadOrder(fOrder);
    oLayout.ReadFixed(fFixed);
    oLayout.ReadWidths(fWidths);
    relayout();
    rearranged({});
}

void TSelectionBrowser::WriteLayout(TColumnsSettingRec& fRecord) const {
    fRecord.panelorder = oLayout.OrderText();
    fRecord.panelwidth = oLayout.WidthText();
    fRecord.panelfixed = oLayout.FixedText();
}

void TSelectionBrowser::SetPanels(const QList<TEnumTags>& fOrder, TEnumTags fFixed) {
    // Tags that are not floating, repeats and those beyond kMaxPanels are dropped. If nothing is
    // left the call changes nothing, so the browser keeps at least one floating panel.
    QList<TEnumTags> order;
    for (TEnumTags t : fOrder)
        if (IsFloatingTag(t) && !order.contains(t) && order.size() < TBrowserLayout::kMaxPanels)
            order << t;
    if (order.isEmpty())
        return;
    oLayout.Order = order;
    oLayout.Fixed = IsFixedTag(fFixed) ? fFixed : etAlbum;
    relayout();
    rearranged({});
}

void TSelectionBrowser::ApplyPreset(TPreset fPreset) {
    SetPanels(TBrowserLayout::PresetPanels(fPreset), TBrowserLayout::PresetFixed(fPreset));
}

// After a rearrangement every panel loses its choice and everything is
// requeried; the given choices are then restored one after the other.
void TSelectionBrowser::rearranged(const QList<TPending>& fRestore) {
    // The reset has to come before requery, which reads the choices from the panels. fRestore is
    // only queued here; selectionReady starts on it when the unfiltered rows have arrived.
    resetAllPanels();
    oPending = fRestore;
    requery();
}

void TSelectionBrowser::ToggleFloatingPanel(TEnumTags fTag) {
    if (!IsFloatingTag(fTag))
        return;
    // Works on a copy, so a count that MenuCountError refuses leaves the layout and the choices as
    // they were.
    QList<TEnumTags> order = oLayout.Order;
    if (order.contains(fTag))
        order.removeAll(fTag);
    else
        order << fTag;
    if (const QString error = TBrowserLayout::MenuCountError(int(order.size())); !error.isEmpty()) {
        quorvel::ShowError(error);
        return;
    }
    // Taken while the old order is still in place. If the panel being removed had a choice, it is
    // in this list too, and applyNextPending skips it because its tag is no longer in the order.
    const QList<TPending> previous = currentSelections();
    oLayout.Order = order;
    relayout();
    rearranged(previous);
}

void TSelectionBrowser::SetFixedPanel(TEnumTags fTag) {
    if (!IsFixedTag(fTag) || fTag == oLayout.Fixed)
        return;
    TBusy busy;
    // The outgoing panel is reset while oLayout.Fixed still names it; after the assignment
    // FixedPanel means the new one.
    FixedPanel()->Reset();
    FixedPanel()->RefreshCountLine();
    oLayout.Fixed = fTag;
    // The new panel takes over the cover setting of the one it replaces.
    FixedPanel()->SetShowCover(Panel(fTag == etAlbum ? etComposition : etAlbum)->ShowCover());
    relayout();
    // The floating choices stay: the new fixed panel lists what they leave.
    requery();
    emit FixedPanelChanged(fTag);
}

void TSelectionBrowser::MovePanel(TEnumTags fDragged, TEnumTags fTarget) {
    if (!oLayout.Order.contains(fDragged) || !oLayout.Order.contains(fTarget) || fDragged == fTarget)
        return;
    // Without a header drag before this call the present widths are used.
    if (oDragWidths.isEmpty())
        for (int i = 0; i < oLayout.Order.size(); ++i)
            oDragWidths.insert(int(oLayout.Order.at(i)), oLayout.Widths.value(i));
    const QList<TPending> previous = currentSelections();
    oLayout.Order = TBrowserLayout::MovePanel(oLayout.Order, fDragged, fTarget);
    // Widths follow their panels: if the order goes from A, B with 150 and 120 to B, A, the slots
    // become 120 and 150.
    for (int i = 0; i < oLayout.Order.size(); ++i)
        if (oDragWidths.contains(int(oLayout.Order.at(i))))
            oLayout.Widths[i] = oDragWidths.value(int(oLayout.Order.at(i)));
    oDragWidths.clear();
    relayout();
    rearranged(previous);
}

// SetOpen works through setSizes, which sends no splitterMoved, so syncWidths is called at the end
// to store the new widths.
void TSelectionBrowser::OpenAllPanels() {
    for (int i = 0; i < oLayout.Order.size(); ++i)
        oSplitter->SetOpen(i, true);
    syncWidths();
}

// A panel closed at 150 is stored in the layout as 0, while the splitter remembers the 150 and
// uses it when the panel is opened again, as far as the fixed panel can spare it.
void TSelectionBrowser::CloseAllPanels() {
    for (int i = 0; i < oLayout.Order.size(); ++i)
        oSplitter->SetOpen(i, false);
    syncWidths();
}

void TSelectionBrowser::SetShowCover(bool fOn) {
    Panel(etAlbum)->SetShowCover(fOn);
    Panel(etComposition)->SetShowCover(fOn);
}

bool TSelectionBrowser::ShowCover() const {
    return FixedPanel()->ShowCover();
}

void TSelectionBrowser::SetFontSize(int fPoints) {
    for (TSelectionPanel* p : std::as_const(oPanels))
        p->SetFontSize(fPoints);
}

void TSelectionBrowser::UpdateCustomLabels() {
    for (TEnumTags t : {etcust1, etcust2, etcust3})
        Panel(t)->UpdateLabels();
}

void TSelectionBrowser::ExpandTrees(const QList<TEnumTags>& fTags) {
    for (TEnumTags t : fTags)
        if (TSelectionPanel* p = Panel(t); p && p->IsTree())
            p->ExpandAll();
}

// --- saved-view values ---

void TSelectionBrowser::ViewValues(QStringList& fFields, QStringList& fValues) const {
    // The two lists run in parallel, one entry for each floating panel; a panel without a choice
    // adds an empty value so that the positions still match for SelectViewValues.
    for (TEnumTags t : oLayout.Order) {
        fFields << DisplayField(t);
        TSelectionPanel* p = Panel(t);
        fValues << (p->HasSelection() ? p->Caption() : QString());
    }
}

// Values are matched by position: value i goes to the i-th floating panel, and field i only names
// the column searched there. Empty values are skipped, and surplus entries on either side are
// ignored.
void TSelectionBrowser::SelectViewValues(const QStringList& fFields, const QStringList& fValues) {
    QList<TPending> pending;
    for (int i = 0; i < oLayout.Order.size() && i < fFields.size() && i < fValues.size(); ++i)
        if (!fValues.at(i).isEmpty())
            pending << TPending{oLayout.Order.at(i), {}, fFields.at(i), fValues.at(i), true};
    oPending = pending;
    // Chosen as soon as the panels hold the rows of the newest requery.
    if (oShownRequery == oLastRequery && oLastRequery != 0)
        applyNextPending();
}

// --- selection ---

void TSelectionBrowser::resetAllPanels() {
    for (TSelectionPanel* p : std::as_const(oPanels))
        p->Reset();
}

// With the order A, B, C a choice in B keeps A and resets C and the fixed panel, whose rows depend
// on B. A choice in the fixed panel is not in the order, so p is -1 and no other panel is reset.
void TSelectionBrowser::panelSelected(TEnumTags fTag) {
    TBusy busy;
    if (!oApplyingPending)
        oPending.clear(); // the user's choice wins over a restoration under way
    const qsizetype p = oLayout.Order.indexOf(fTag);
    if (p >= 0)
        for (qsizetype i = p + 1; i < oLayout.Order.size(); ++i)
            Panel(oLayout.Order.at(i))->Reset();
    if (!IsFixedTag(fTag))
        FixedPanel()->Reset();
    requery();
}

// Collects the whole state into one request, floating panels from left to right and the fixed
// panel last. Only the id is known on return; the rows come later through panelsReady and
// selectionReady.
void TSelectionBrowser::requery() {
    TSelectionRequest r;
    r.Panels = oLayout.Order;
    r.Panels << oLayout.Fixed;
    for (TEnumTags t : std::as_const(r.Panels))
        if (TSelectionPanel* p = Panel(t); p->HasSelection())
            r.Choices << TPanelChoice{t, p->Key(), p->Caption()};
    r.Text = oText;
    r.Rating = oRating;
    r.Recent = oRecent;
    oLastRequest = r;
    oLastRequery = oContext.Worker().Requery(r);
    emit Requeried(oLastRequery);
}

void TSelectionBrowser::selectionReady(quint64 fId, const TSelectionResult& fResult) {
    // Answers to requeries that have been overtaken are dropped, so quick successive choices show
    // only the last result.
    if (!oContext.Worker().IsLatestRequery(fId))
        return;
    // A newer requery of someone else's replaced ours: its rows are what
    // the library shows now.
    oLastRequery = fId;
    oTitles = fResult.Titles;
    // The id is marked as shown before applyNextPending, which may send a new requery and so make
    // the browser busy again. SelectionShown goes out before that too, while fId is still the one
    // on show.
    oShownRequery = fId;
    // Panels shown ahead are the same rows: left as they are (scrolled).
    if (oPanelsShown != fId)
        showPanels(fResult.Panels);
    emit SelectionShown(fId);
    applyNextPending();
}

// Shows the panel rows ahead of the complete result. oShownRequery is left alone, so pending
// choices still wait for selectionReady, which sees from oPanelsShown that these rows need not be
// set again.
void TSelectionBrowser::panelsReady(quint64 fId, const QList<quorvel::context::TPanelRows>& fPanels) {
    if (!oContext.Worker().IsLatestRequery(fId))
        return;
    oPanelsShown = fId;
    showPanels(fPanels);
}

void TSelectionBrowser::showPanels(const QList<quorvel::context::TPanelRows>& fPanels) {
    // Only the panels whose rows changed are repainted (turning updates off
    // and on again would repaint the whole browser).
    for (const quorvel::context::TPanelRows& rows : fPanels)
        if (TSelectionPanel* p = Panel(rows.Tag))
            p->SetRows(rows.Rows);
}

// Applies queued choices until one acts, then stops, because that choice sends a requery and the
// next panel's rows depend on it. With A and B queued, the first answer selects A and the answer
// to A's requery selects B. Returns false when the queue ran out without any action.
bool TSelectionBrowser::applyNextPending() {
    while (!oPending.isEmpty()) {
        const TPending next = oPending.takeFirst();
        TSelectionPanel* p = Panel(next.Tag);
        if (!p || !oLayout.Order.contains(next.Tag))
            continue;
        // While this is set, panelSelected keeps the rest of the queue instead of taking the
        // choice for the user's.
        oApplyingPending = true;
        bool acted = false;
        if (next.ByValue) {
            // A value no longer listed clears the panel's choice, reported.
            if (!p->SelectValue(next.Field, next.Value))
                p->DeselectAndAct();
            acted = true;
        } else {
            // A key that cannot be chosen sends no requery, so the loop goes straight on to the
            // next entry; waiting for an answer here would leave the queue stuck.
            acted = p->GoToKey(next.Key);
        }
        oApplyingPending = false;
        if (acted)
            return true; // the next one waits for this requery's rows
    }
    return false;
}

// Returns to the unfiltered library: text, rating, recent count, queued choices and panel choices
// all go before the one requery. Also run each time a connection is made.
void TSelectionBrowser::ReloadAll() {
    oText.clear();
    oRating.clear();
    oRecent = 0;
    oPending.clear();
    resetAllPanels();
    for (TSelectionPanel* p : std::as_const(oPanels))
        p->RefreshCountLine();
    requery();
}

void TSelectionBrowser::SetFilterText(const QString& fText) {
    oText = fText;
    // The free-text filter starts from every panel unselected.
    oPending.clear();
    resetAllPanels();
    requery();
}

// A rating and a recent count exclude each other: setting one drops the other, while an empty code
// only removes the rating. Unlike the text filter, both keep the panels' choices.
void TSelectionBrowser::SetRatingCode(const QString& fCode) {
    oRating = fCode;
    if (!fCode.isEmpty())
        oRecent = 0;
    requery();
}

void TSelectionBrowser::SetRecentCount(int fCount) {
    // A negative count becomes 0, which means no limit to recent entries and leaves the rating in
    // place.
    oRecent = std::max(0, fCount);
    if (oRecent > 0)
        oRating.clear();
    requery();
}

void TSelectionBrowser::DeselectAll() {
    // Sent first, so that anything a directly connected receiver sets in response is cleared again
    // by ReloadAll.
    emit FiltersCleared();
    ReloadAll();
}

bool TSelectionBrowser::SelectFixedKey(const QString& fKey) {
    return FixedPanel()->GoToKey(fKey);
}

void TSelectionBrowser::DeselectFixed() {
    FixedPanel()->DeselectAndAct();
}

// --- menus ---

void TSelectionBrowser::ShowColumnMenu(const QPoint& fGlobal) {
    QMenu menu(this);
    auto* fixedGroup = new QActionGroup(&menu);
    const TEnumTags other = oLayout.Fixed == etAlbum ? etComposition : etAlbum;
    // The current fixed panel is listed first. Picking it again is harmless, as SetFixedPanel
    // returns at once for the tag already in place.
    for (TEnumTags t : {oLayout.Fixed, other}) {
        QAction* a = menu.addAction(MenuCaption(t));
        a->setCheckable(true);
        a->setChecked(t == oLayout.Fixed);
        fixedGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, t] { SetFixedPanel(t); });
    }
    menu.addSeparator();
    // Shown panels come first in their order on screen, then the remaining floating ones.
    QList<TEnumTags> items = oLayout.Order;
    for (TEnumTags t : FloatingTags())
        if (!items.contains(t))
            items << t;
    for (TEnumTags t : std::as_const(items)) {
        QAction* a = menu.addAction(MenuCaption(t));
        a->setCheckable(true);
        a->setChecked(oLayout.Order.contains(t));
        connect(a, &QAction::triggered, this, [this, t] { ToggleFloatingPanel(t); });
    }
    menu.addSeparator();
    connect(menu.addAction(quorvel::TrText("Arrange columns")), &QAction::triggered, this,
            &TSelectionBrowser::UserPickVisiblePanels);
    QAction* covers = menu.addAction(quorvel::TrText("Covers display"));
    covers->setCheckable(true);
    covers->setChecked(ShowCover());
    connect(covers, &QAction::triggered, this, &TSelectionBrowser::SetShowCover);
    menu.exec(fGlobal);
}

void TSelectionBrowser::UserPickVisiblePanels() {
    TColumnDialog dialog(oLayout.Order, oLayout.Fixed, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<TEnumTags> order = dialog.Order();
    if (order.isEmpty())
        return;
    // Compared before oLayout.Fixed is overwritten, so the signal goes out only for a real change,
    // and after the new layout is in place.
    const bool fixedChanged = dialog.Fixed() != oLayout.Fixed;
    oLayout.Order = order;
    oLayout.Fixed = dialog.Fixed();
    relayout();
    rearranged({}); // the dialog does not restore choices
    if (fixedChanged)
        emit FixedPanelChanged(oLayout.Fixed);
}

void TSelectionBrowser::showPanelMenu(const QPoint& fGlobal) {
    const QString fixed = MenuCaption(oLayout.Fixed);
    // The placeholder is filled after translation, so a translated text must keep its %s to name
    // the fixed panel.
    auto format = [&](const char* fTemplate) { return quorvel::TrText(fTemplate).replace(QStringLiteral("%s"), fixed); };
    QMenu menu(this);
    auto add = [&](QMenu* fMenu, const QString& fText, QKeySequence fKeys, std::function<void()> fDo) {
        QAction* a = fMenu->addAction(fText);
        if (!fKeys.isEmpty())
            a->setShortcut(fKeys);
        connect(a, &QAction::triggered, this, std::move(fDo));
    };
    add(&menu, quorvel::TrText("Play now"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { PlayNow(); });
    add(&menu, quorvel::TrText("Play next"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { PlayNext(); });
    add(&menu, quorvel::TrText("Play last"), QKeySequence(Qt::CTRL | Qt::Key_L), [this] { PlayLast(); });
    add(&menu, quorvel::TrText("Play first"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { PlayFirst(); });
    QMenu* random = menu.addMenu(quorvel::TrText("Random program"));
    add(random, quorvel::TrText("Clear playing queue"), QKeySequence(Qt::CTRL | Qt::Key_W),
        [this] { RandomProgram(true); });
    add(random, quorvel::TrText("Add to end of playing queue"), QKeySequence(Qt::CTRL | Qt::Key_H),
        [this] { RandomProgram(false); });
    add(random, format("Random now: 1 %s"), {}, [this] { PlayRandomNow(); });
    add(random, format("Random last: 1 %s"), {}, [this] { PlayRandomLast(); });
    add(&menu, format("Show metadata for selected %s"), {}, [this] { ShowMetadata(); });
    add(&menu, quorvel::TrText("Clear List"), {}, [this] { oContext.Player().Clear(); });
    menu.exec(fGlobal);
}

void TSelectionBrowser::filterAlbumArtists() {
    TSelectionPanel* panel = Panel(etAlbumArtists);
    const QString ensemble = quorvel::TrText("Ensemble/Orchestra");
    // Every name of the panel's rows, so that a filter can be widened again.
    QStringList names;
    const auto& rows = panel->Rows();
    // Falls back to column 1 when the rows have no column of the display field's name.
    const int c = rows.ColumnIndex(DisplayField(etAlbumArtists)) >= 0 ? rows.ColumnIndex(DisplayField(etAlbumArtists)) : 1;
    for (int r = 0; r < rows.RowCount(); ++r)
        names << rows.Text(r, c);
    quorvel::ui::TCheckListForm form(this);
    form.setWindowTitle(quorvel::TrText("Instruments"));
    form.AddFromList(AlbumArtistChoices(names, ensemble), false);
    if (form.exec() != QDialog::Accepted)
        return;
    panel->SetNameFilter(form.ListChecked());
}

void TSelectionBrowser::fetchCover(TEnumTags fTag, const QString& fKey) {
    // A key that is not a whole number has no cover to look up, and the panel is left as it is.
    bool ok = false;
    const qint64 key = fKey.toLongLong(&ok);
    if (!ok)
        return;
    // Both functions below hold this pointer: the first fills the image, the second hands it to
    // the panel, and it lives until both are gone, though fetchCover has long returned.
    auto image = std::make_shared<QImage>();
    oCalls->Run(
        [fTag, key, image](TLibrarySession& fSession) {
            TLibManagerPlayer* man = fSession.Manager();
            if (!man || !fSession.Connected())
                return false;
            QString md5, file;
            bool found = false;
            // Albums and compositions are separate lookup classes, so each needs its own cast; a
            // lookup of another type or none leaves found false.
            if (fTag == etAlbum) {
                if (auto* albums = dynamic_cast<TDBAlbums*>(man->LookupObject(etAlbum)))
                    found = albums->FindCoverForAnAlbum(key, md5, file);
            } else if (auto* compositions = dynamic_cast<TDBCompositions*>(man->LookupObject(etComposition))) {
                found = compositions->FindCoverForAnAlbum(key, md5, file);
            }
            if (!found)
                return false;
            // An image file on disk comes first. If it is missing or cannot be loaded, the cover
            // store is asked by md5; when that fails too, the panel gets an empty image together
            // with the key.
            if (!file.isEmpty() && QFileInfo(file).isFile() && image->load(file))
                return true;
            return man->Covers() && man->Covers()->AssignCoverToPicture(md5, *image);
        },
        [this, fTag, fKey, image](bool fOk) { Panel(fTag)->SetCover(fOk ? *image : QImage(), fKey); });
}

} // namespace quorvel::browser
