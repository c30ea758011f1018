#pragma once
// The album-artists panel's filter by instrument: the choices made from the
// bracketed roles of the names ("Kremer [violin][piano]" gives
// "violin & piano"), and the rule a name passes.
#include <QString>
#include <QStringList>

namespace quorvel::browser {

// The role of a name: from its first "[" to its last "]", every "][" turned
// into " & ", the other brackets removed; empty when it has none.
QString BracketRole(const QString& fName);
// The choice list: fEnsembleWord and the roles of fNames, sorted, without
// duplicates (ignoring case).
QStringList AlbumArtistChoices(const QStringList& fNames, const QString& fEnsembleWord);
// Whether fName matches one of fChecked: the ensemble word matches names
// without "["; a role matches names containing it in brackets.
bool AlbumArtistPasses(const QString& fName, const QStringList& fChecked, const QString& fEnsembleWord);

} // namespace quorvel::browser
