/*
 * Looks up the French text of an English playback message when the active language is 2, and
 * returns the English text otherwise. The language is asked at each call, so a change shows from
 * the next message on.
 */
#include "PlaybackTexts.h"

#include "Translate.h"

#include <QHash>

QString PlaybackText(const char* fEnglish) {
    // Built once, at the first call. The English text itself is the key and must match the
    // caller's letter for letter, "lenght" included; changing one side alone loses the
    // translation.
    static const QHash<QString, QString> french = {
        {QStringLiteral("Error creating stream"), QStringLiteral("Erreur de création du flux musical")},
        {QStringLiteral("File"), QStringLiteral("Fichier")},
        {QStringLiteral("Error playing stream"), QStringLiteral("Erreur en jouant le flux musical")},
        {QStringLiteral("Error pausing stream"), QStringLiteral("Erreur de pause du flux musical")},
        {QStringLiteral("Error Reading file lenght"),
         QStringLiteral("Erreur de lecture de la longueur du fichier")},
        {QStringLiteral("Error Reading file position"),
         QStringLiteral("Erreur de lecture de la position du fichier")},
        {QStringLiteral("Cannot slide"), QStringLiteral("Ne peut pas faire glisser le curseur")},
        {QStringLiteral("can't open the file"), QStringLiteral("On ne peut pas ouvrir le fichier")},
        {QStringLiteral("invalid position"), QStringLiteral("position invalide")},
        {QStringLiteral("Does not exists"), QStringLiteral("N'existe pas")},
        {QStringLiteral("Audio format is not supported"), QStringLiteral("Ce format audio n'est pas géré")},
        {QStringLiteral("Exists"), QStringLiteral("Existe")},
        {QStringLiteral("Do you want to replace it?"), QStringLiteral("Voulez-vous le remplacer?")},
        {QStringLiteral("Saved"), QStringLiteral("Sauvegardée")},
        {QStringLiteral("Could not be saved"), QStringLiteral("Ne pouvait pas être sauvegardée")},
    };
    const QString en = QString::fromUtf8(fEnglish);
    // A message without an entry falls through and is shown in English.
    if (quorvel::Language() == 2)
        if (const auto it = french.constFind(en); it != french.constEnd())
            return *it;
    return en;
}
