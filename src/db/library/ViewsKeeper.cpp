/*
 * Stores named screen views in the table SCRVIEWS, one row of XML per name. The object holds one
 * view (window geometry, column layout and filters); saving turns these fields into XML, and
 * recovering reads a row back into them. The other methods list, describe and delete stored views.
 * Database access starts by checking the connection, and the table is made on first need by saving
 * or listing.
 */
#include "ViewsKeeper.h"

#include "DBObjectRoot.h"
#include "LogDebug.h"
#include "TagTypes.h"
#include "Translate.h"
#include "UserMessages.h"
#include "XMLIO.h"

namespace {

// Used for the existence checks only; the SQL texts spell the name out, so a new name must be
// changed there too.
const QString kTable = QStringLiteral("SCRVIEWS");

// Blanks around the number are accepted; text that is no number counts as 0.
int ToIntOrZero(const QString& fText) {
    bool ok = false;
    const int v = fText.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// fZDBobj may be null: connected() then answers false and the database methods stop there.
TViewsKeeper::TViewsKeeper(TDBObjectRoot* fZDBobj) : oZDBobj(fZDBobj) {
    Blank();
}

bool TViewsKeeper::connected() const {
    return oZDBobj && oZDBobj->GetConnected();
}

void TViewsKeeper::Blank() {
    Height = Width = Left = Top = 0;
    cols.panelorder.clear();
    cols.panelwidth.clear();
    cols.panelfixed.clear();
    DBField.clear();
    FilteredValue.clear();
}

// The scr element holds height, width, left and top in this order, such as 600;800;10;20, and
// FromXML reads them by position.
QString TViewsKeeper::ToXML() const {
    QStringList lines;
    lines << TXMLIO::FileHeader(QStringLiteral("utf-8")) << QStringLiteral("<root>")
          << QStringLiteral("<scr>%1;%2;%3;%4</scr>").arg(Height).arg(Width).arg(Left).arg(Top)
          << QStringLiteral("<panelorder>") + cols.panelorder + QStringLiteral("</panelorder>")
          << QStringLiteral("<panelwidth>") + cols.panelwidth + QStringLiteral("</panelwidth>")
          << QStringLiteral("<panelfixed>") + cols.panelfixed + QStringLiteral("</panelfixed>")
          << QStringLiteral("<filters>");
    for (int i = 0; i < DBField.size(); ++i) {
        // DBField decides how many filters are written; one without a value of its own gets an
        // empty one.
        const QString value = i < FilteredValue.size() ? FilteredValue[i] : QString();
        // Both texts are filled in by a single arg call, so a %1 or %2 inside a filter value is
        // kept as typed.
        lines << QStringLiteral("<filter field=\"%1\" value=\"%2\"/>")
                     .arg(DBField[i], TXMLIO::EncodeSpecialChar(value, true));
    }
    lines << QStringLiteral("</filters>") << QStringLiteral("</root>");
    return lines.join(QStringLiteral("\r\n"));
}

// Clears the view first, so XML that cannot be loaded leaves a blank view, not a mixture with the
// previous one.
void TViewsKeeper::FromXML(const QString& fXML) {
    Blank();
    TXMLIO xml;
    if (!xml.LoadFromString(fXML))
        return;
    const QStringList scr = xml.CoreGetValue(QStringLiteral("scr")).split(QLatin1Char(';'));
    int* const geometry[] = {&Height, &Width, &Left, &Top};
    // Missing numbers keep the 0 set by Blank: 600;800 gives height 600, width 800, left and top
    // 0.
    for (int i = 0; i < 4 && i < scr.size(); ++i)
        *geometry[i] = ToIntOrZero(scr[i]);
    cols.panelorder = xml.CoreGetValue(QStringLiteral("panelorder"));
    cols.panelwidth = xml.CoreGetValue(QStringLiteral("panelwidth"));
    cols.panelfixed = xml.CoreGetValue(QStringLiteral("panelfixed"));
    // Each filter adds one entry to both lists, which keeps them the same length.
    for (const QDomElement& filter : xml.Match(QStringLiteral("filters//filter"))) {
        DBField << filter.attribute(QStringLiteral("field"));
        FilteredValue << TXMLIO::DecodeSpecialChar(filter.attribute(QStringLiteral("value")), true);
    }
}

// Uses the connection unchecked, so callers test connected() first.
bool TViewsKeeper::ensureTable() {
    if (oZDBobj->TableExist(kTable))
        return true;
    auto query = oZDBobj->CreateQuery(nullptr, true);
    query->SetSQL(QStringLiteral("CREATE TABLE SCRVIEWS (VNAME VARCHAR(%1) NOT NULL, "
                                 "XML BLOB SUB_TYPE 1 SEGMENT SIZE 16384, "
                                 "CONSTRAINT PK_SCRVIEWS PRIMARY KEY (VNAME))")
                      .arg(kMaxViewNameLength));
    QString error;
    if (!query->Execute(&error)) {
        quorvel::DebugTrace(QStringLiteral("SCRVIEWS not created: ") + error);
        return false;
    }
    return true;
}

// Saving under an existing name replaces that view, because UPDATE OR INSERT matches on the
// primary key VNAME. Name problems are reported before the database is touched.
bool TViewsKeeper::Save(const QString& fLabel) {
    if (!connected())
        return false;
    if (fLabel.trimmed().isEmpty()) {
        quorvel::ShowWarning(quorvel::TrText("The view name cannot be blank"));
        return false;
    }
    // size() of a QString would count a character outside the basic plane, such as an emoji, as
    // two.
    if (fLabel.toUcs4().size() > kMaxViewNameLength) { // characters, as the column counts them
        quorvel::ShowWarning(
            quorvel::TrText("The view name is too long (at most %1 characters)").arg(kMaxViewNameLength));
        return false;
    }
    QString error;
    if (ensureTable()) {
        auto query = oZDBobj->CreateQuery(nullptr, true);
        query->SetSQL(QStringLiteral("UPDATE or INSERT into SCRVIEWS  (VNAME ,XML) values(:VNAME ,:XML)"));
        query->SetParam(QStringLiteral("VNAME"), fLabel);
        query->SetParam(QStringLiteral("XML"), ToXML(), true);
        if (query->Execute(&error))
            return true;
    }
    quorvel::DebugTrace(QStringLiteral("View not saved: ") + error);
    // When the table could not be made, error is empty here, as ensureTable logs its own; the
    // message then has one line.
    quorvel::ShowError(quorvel::TrText("The view could not be saved") +
                       (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
    return false;
}

// The current view changes only once a row has been found; each failure before that leaves it as
// it was.
bool TViewsKeeper::Recover(const QString& fLabel) {
    if (!connected())
        return false;
    // No table means that no view was ever stored here, so the user is told so and nothing is
    // created.
    if (!oZDBobj->TableExist(kTable)) {
        quorvel::ShowInformation(quorvel::TrText("You need to first save a view"));
        return false;
    }
    auto ds = oZDBobj->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT XML FROM SCRVIEWS WHERE VNAME = :VNAME"));
    ds->SetParam(QStringLiteral("VNAME"), fLabel);
    // A query that fails and a name without a row give the same message.
    if (!ds->Open() || ds->IsEmpty()) {
        quorvel::ShowWarning(quorvel::TrText("Sorry! Cannot find the item") + QLatin1Char(' ') + fLabel);
        return false;
    }
    FromXML(ds->Fields(0).AsString());
    return true;
}

bool TViewsKeeper::IsThereData() {
    if (!connected() || !oZDBobj->TableExist(kTable))
        return false;
    auto ds = oZDBobj->CreateDataset();
    // One row is enough to answer, so the names are not all read.
    ds->SetSQL(QStringLiteral("SELECT FIRST 1 VNAME FROM SCRVIEWS"));
    return ds->Open() && !ds->IsEmpty();
}

// The list is emptied even when there is no connection. Names come in the order the engine gives
// them, since the query does not sort.
void TViewsKeeper::GetViewLabels(QStringList& fList) {
    fList.clear();
    if (!connected() || !ensureTable())
        return;
    auto ds = oZDBobj->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT VNAME FROM SCRVIEWS"));
    if (!ds->Open())
        return;
    for (ds->First(); !ds->Eof(); ds->Next())
        fList << ds->Fields(0).AsString().trimmed();
}

QString TViewsKeeper::GetSettingForView(const QString& fLabel) {
    if (!connected() || !oZDBobj->TableExist(kTable))
        return {};
    auto ds = oZDBobj->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT XML FROM SCRVIEWS WHERE VNAME = :VNAME"));
    ds->SetParam(QStringLiteral("VNAME"), fLabel);
    if (!ds->Open() || ds->IsEmpty())
        return {};
    // The stored view is loaded into a second object, so describing it does not disturb the one
    // held here.
    TViewsKeeper view(oZDBobj);
    view.FromXML(ds->Fields(0).AsString());
    return view.ColumnsStrings();
}

// True says that the statement ran, not that a view of this name existed.
bool TViewsKeeper::Delete(const QString& fLabel) {
    if (!connected() || !oZDBobj->TableExist(kTable))
        return false;
    auto query = oZDBobj->CreateQuery(nullptr, true);
    query->SetSQL(QStringLiteral("DELETE FROM SCRVIEWS WHERE VNAME = :VNAME"));
    query->SetParam(QStringLiteral("VNAME"), fLabel);
    QString error;
    if (!query->Execute(&error)) {
        quorvel::DebugTrace(QStringLiteral("View not deleted: ") + error);
        return false;
    }
    return true;
}

// Supplies captions in the current language; an identifier that matches no tag gets an empty
// caption and is left out of the text.
QString TViewsKeeper::ColumnsStrings() const {
    return ColumnsStrings([](const QString& fIdentifier) {
        const auto tag = quorvel::TagFromIdentifier(fIdentifier);
        return tag ? quorvel::TagCaption(*tag, quorvel::Language()) : QString();
    });
}

QString TViewsKeeper::ColumnsStrings(const TTagCaption& fCaption) const {
    QStringList lines;
    const QStringList order = cols.panelorder.split(QLatin1Char(';'));
    // The index runs over every entry of panelorder, skipped ones included, so a filter value
    // stays with its column. With A;B;C, captions equal to these names and x as the second value,
    // the lines are A, B = x and C.
    for (int i = 0; i < order.size(); ++i) {
        const QString caption = fCaption ? fCaption(order[i].trimmed()) : QString();
        if (caption.isEmpty())
            continue;
        const QString value = i < FilteredValue.size() ? FilteredValue[i] : QString();
        lines << (value.isEmpty() ? caption : caption + QStringLiteral(" = ") + value);
    }
    // The fixed column comes last and without a filter value.
    const QString fixed = fCaption ? fCaption(cols.panelfixed.trimmed()) : QString();
    if (!fixed.isEmpty())
        lines << fixed;
    return lines.join(QStringLiteral("\r\n"));
}
