/*
 * Holds the queue's rows in the order they were added and shows them through one of nine sort
 * orders, or none. The rows themselves are never sorted: Order() builds a list of RecNos through
 * less() on each call, and cursor movement and ordinals are worked out from that list. The cursor
 * is a RecNo, not a position, so it stays on its row when the order changes; 0 means no row.
 */
#include "PlayerTable.h"

#include <algorithm>

namespace {
int cmpText(const QString& fA, const QString& fB) {
    return QString::compare(fA, fB, Qt::CaseInsensitive);
}
template <typename T> int cmpValue(const T& fA, const T& fB) {
    return fA < fB ? -1 : (fB < fA ? 1 : 0);
}
} // namespace

const QStringList& TPlayerTable::IndexNames() {
    // The place in this list is the number that less() switches on, so the two must change
    // together.
    static const QStringList names = {QStringLiteral("PK"),
                                      QStringLiteral("NDXPlaying"),
                                      QStringLiteral("NDXAlbum"),
                                      QStringLiteral("NDXComposition"),
                                      QStringLiteral("NDXRandom"),
                                      QStringLiteral("NDXComposerCompositionTrackNumber"),
                                      QStringLiteral("NDXArtistAlbumTrackNumber"),
                                      QStringLiteral("NDXRandomNdxTrackNumber"),
                                      QStringLiteral("NDXIposition")};
    return names;
}

bool TPlayerTable::SetIndexName(const QString& fName) {
    // An empty name selects the natural order. An unknown one returns false and keeps the order in
    // use.
    if (fName.isEmpty()) {
        oIndex = -1;
        return true;
    }
    const QStringList& n = IndexNames();
    for (int i = 0; i < n.size(); ++i)
        if (n[i].compare(fName, Qt::CaseInsensitive) == 0) {
            oIndex = i;
            return true;
        }
    return false;
}

QString TPlayerTable::IndexName() const {
    return oIndex < 0 ? QString() : IndexNames()[oIndex];
}

TPlayerRow& TPlayerTable::Append() {
    TPlayerRow r;
    // Numbers start at 1 and are not given again after a deletion; only Clear() restarts them.
    r.RecNo = ++oLastRecNo;
    oRows.push_back(r);
    return oRows.back();
}

void TPlayerTable::Clear() {
    oRows.clear();
    oLastRecNo = 0;
    oCursor = 0;
}

TPlayerRow* TPlayerTable::Find(int fRecNo) {
    for (TPlayerRow& r : oRows)
        if (r.RecNo == fRecNo)
            return &r;
    return nullptr;
}

const TPlayerRow* TPlayerTable::Find(int fRecNo) const {
    return const_cast<TPlayerTable*>(this)->Find(fRecNo);
}

bool TPlayerTable::Delete(int fRecNo) {
    const auto it =
        std::find_if(oRows.begin(), oRows.end(), [&](const TPlayerRow& r) { return r.RecNo == fRecNo; });
    if (it == oRows.end())
        return false;
    // Done before the erase, since the neighbours can only be found while the row is still in the
    // order. With order 4, 2, 7, deleting 2 moves the cursor to 7, and deleting 7 moves it to 2.
    if (oCursor == fRecNo) {
        // The cursor goes to the next row, or the one before at the end.
        const std::vector<int> order = Order();
        const auto pos = std::find(order.begin(), order.end(), fRecNo);
        if (pos + 1 != order.end())
            oCursor = *(pos + 1);
        else if (pos != order.begin())
            oCursor = *(pos - 1);
        else
            oCursor = 0;
    }
    oRows.erase(it);
    return true;
}

int TPlayerTable::MaxIPosition() const {
    // An empty table gives 0, so the first position handed out after it is 1.
    int m = 0;
    for (const TPlayerRow& r : oRows)
        m = std::max(m, r.IPosition);
    return m;
}

bool TPlayerTable::less(const TPlayerRow& a, const TPlayerRow& b) const {
    int c = 0;
    switch (oIndex) {
    // Leaves c at 0, so the RecNo comparison at the end decides.
    case 0:
        break;
    case 1:
        c = cmpValue(a.Playing, b.Playing);
        break;
    case 2:
        c = cmpText(a.Album, b.Album);
        break;
    case 3:
        c = cmpText(a.Composition, b.Composition);
        break;
    case 4:
        c = cmpValue(a.RandomNdx, b.RandomNdx);
        break;
    case 5:
        c = cmpText(a.Composer, b.Composer);
        if (!c)
            c = cmpText(a.Composition, b.Composition);
        if (!c)
            c = cmpValue(a.TrackNumber, b.TrackNumber);
        break;
    case 6:
        c = cmpText(a.Artist, b.Artist);
        if (!c)
            c = cmpText(a.Album, b.Album);
        if (!c)
            c = cmpValue(a.TrackNumber, b.TrackNumber);
        break;
    case 7:
        c = cmpValue(a.RandomNdx, b.RandomNdx);
        if (!c)
            c = cmpValue(a.TrackNumber, b.TrackNumber);
        break;
    case 8:
        c = cmpValue(a.IPosition, b.IPosition);
        break;
    default:
        return false; // natural order
    }
    // Equal keys fall back to RecNo, so two different rows never tie and rows of one album, say,
    // stay in the order they were added.
    return c ? c < 0 : a.RecNo < b.RecNo;
}

std::vector<int> TPlayerTable::Order() const {
    // Sorting pointers leaves the stored rows in place. Nothing is cached, so a changed sort key
    // counts from the next call, at the price of a sort per call.
    std::vector<const TPlayerRow*> p;
    p.reserve(oRows.size());
    for (const TPlayerRow& r : oRows)
        p.push_back(&r);
    if (oIndex >= 0)
        std::stable_sort(p.begin(), p.end(),
                         [this](const TPlayerRow* a, const TPlayerRow* b) { return less(*a, *b); });
    std::vector<int> out;
    out.reserve(p.size());
    for (const TPlayerRow* r : p)
        out.push_back(r->RecNo);
    return out;
}

bool TPlayerTable::SetCursor(int fRecNo) {
    if (!Find(fRecNo))
        return false;
    oCursor = fRecNo;
    return true;
}

bool TPlayerTable::First() {
    const std::vector<int> o = Order();
    // First means first in the active order, which need not be the oldest row.
    oCursor = o.empty() ? 0 : o.front();
    return !o.empty();
}

bool TPlayerTable::Last() {
    const std::vector<int> o = Order();
    oCursor = o.empty() ? 0 : o.back();
    return !o.empty();
}

bool TPlayerTable::Next() {
    const std::vector<int> o = Order();
    const auto it = std::find(o.begin(), o.end(), oCursor);
    // At the last row, or with no valid cursor, the cursor stays where it is; there is no wrapping
    // round.
    if (it == o.end() || it + 1 == o.end())
        return false;
    oCursor = *(it + 1);
    return true;
}

bool TPlayerTable::Prior() {
    const std::vector<int> o = Order();
    const auto it = std::find(o.begin(), o.end(), oCursor);
    if (it == o.end() || it == o.begin())
        return false;
    oCursor = *(it - 1);
    return true;
}

int TPlayerTable::CursorOrdinal() const {
    const std::vector<int> o = Order();
    const auto it = std::find(o.begin(), o.end(), oCursor);
    // Counted from 1, with 0 for no row: in the order 4, 2, 7 a cursor on 7 gives 3.
    return it == o.end() ? 0 : int(it - o.begin()) + 1;
}
