#pragma once
// Named views of a library (table SCRVIEWS): the main window's geometry, the
// browser's panel layout and the value selected in each panel, saved and
// recalled by the user under a name.
#include "IOKeeper.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDBObjectRoot;

class TViewsKeeper {
public:
    explicit TViewsKeeper(TDBObjectRoot* fZDBobj);

    // Longest view name the table takes (characters).
    static constexpr int kMaxViewNameLength = 100;

    // Geometry to 0, panel fields and both lists emptied.
    void Blank();
    // Stores the current content as view fLabel (an existing view of that
    // name is replaced). A blank name or one longer than the table allows is
    // refused with a message, and so is a store that fails.
    bool Save(const QString& fLabel);
    // Loads view fLabel into the object; a message tells why it could not.
    bool Recover(const QString& fLabel);
    // SCRVIEWS exists and holds at least one view.
    bool IsThereData();
    // Names of all views, trimmed, in the order the database returns them.
    void GetViewLabels(QStringList& fList);
    // Summary of view fLabel, empty when not found.
    QString GetSettingForView(const QString& fLabel);
    bool Delete(const QString& fLabel);

    // Caption of a tag identifier, empty when the text names no tag kind.
    using TTagCaption = std::function<QString(const QString& fIdentifier)>;
    // Readable summary of the loaded view: one line per panel ("caption" or
    // "caption = value"), then the fixed panel's caption.
    QString ColumnsStrings() const;
    QString ColumnsStrings(const TTagCaption& fCaption) const;

    // The stored document of the current content, and the reverse.
    QString ToXML() const;
    void FromXML(const QString& fXML);

    int Height = 0;
    int Width = 0;
    int Left = 0;
    int Top = 0;
    TColumnsSettingRec cols;
    QStringList DBField;       // per panel: display column name
    QStringList FilteredValue; // per panel: selected value, empty when none

private:
    bool connected() const;
    bool ensureTable();

    TDBObjectRoot* oZDBobj = nullptr;
};
