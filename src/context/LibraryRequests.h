#pragma once
// What the window asks of the library worker: a whole selection (so that a
// request made stale by a newer one can be dropped without losing state),
// and what comes back.
#include "ResultSnapshot.h"
#include "TagTypes.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace quorvel::context {

// An entry chosen in a selection panel.
struct TPanelChoice {
    TEnumTags Tag = etComposer;
    QString Key;
    QString Caption;
};

// The state of the browser, complete: panels, choices and filters.
struct TSelectionRequest {
    // "Reload library data": filters off, panels and titles unfiltered.
    bool Reload = false;
    // Panels taking part, in panel order, the fixed panel last; empty: the
    // panels of the choices, in their order.
    QList<TEnumTags> Panels;
    // Choices in the order they were made; the last one counts as the panel
    // just selected.
    QList<TPanelChoice> Choices;
    QString Text;   // free-text filter
    QString Rating; // rating code: "5".."0", "All", "No0", "NULL"
    int Recent = 0; // recently-added filter: this many titles

    static TSelectionRequest ReloadAll() {
        TSelectionRequest r;
        r.Reload = true;
        return r;
    }
};

// A panel's rows after a requery.
struct TPanelRows {
    TEnumTags Tag = etComposer;
    quorvel::db::TResultSnapshot Rows;
};

// What a requery gives: the titles and every panel taking part.
struct TSelectionResult {
    quorvel::db::TResultSnapshot Titles;
    QList<TPanelRows> Panels;
};

// A scan of folders into the library.
struct TScanRequest {
    bool Full = false;     // import afresh (the titles are emptied first)
    QStringList Folders;   // empty: the scan folders of the settings file
    QStringList Formats;   // empty: the formats of the settings file, else AllFormats()

    // Every audio format the program reads.
    static QStringList AllFormats() {
        return {QStringLiteral("flac"), QStringLiteral("mp3"), QStringLiteral("m4a"),
                QStringLiteral("mp4"),  QStringLiteral("wma"), QStringLiteral("ape"),
                QStringLiteral("wav"),  QStringLiteral("aif"), QStringLiteral("aiff")};
    }
};

} // namespace quorvel::context

Q_DECLARE_METATYPE(quorvel::context::TSelectionResult)
