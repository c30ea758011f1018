/*
 * Hands a table of English and French text pairs to the translation module, with the English
 * wording first in each pair. One function does this, and repeated or concurrent calls add the
 * table a single time.
 */
#include "ConvertTexts.h"

#include "Translate.h"

#include <mutex>

namespace quorvel::convert {

void RegisterConvertTexts() {
    // The flag is static so that it outlives the call. A second thread that arrives meanwhile
    // waits in call_once until the first has finished adding, so neither goes on before the table
    // is there.
    static std::once_flag once;
    std::call_once(once, [] {
        quorvel::AddFrenchTexts({
            {"Success", "Succès"},
            {"Failure", "Échec"},
            {"Skipped", "Ignoré"},
            {"Not found", "Introuvable"},
            {"Exists", "Existe"},
            {"from", "depuis"},
            {"Copy target", "Copie vers"},
            {"Copy (new file) target", "Copie (nouveau fichier) vers"},
            {"Copy (overwrite) target", "Copie (écrasement) vers"},
            {"Deleted source", "Source supprimée"},
            {"Could not delete source", "Impossible de supprimer la source"},
            {"could not be converted to mp3", "n'a pas pu être converti en mp3"},
            {"converted and tagged to mp3", "converti en mp3 avec ses balises"},
            {"converted to mp3", "converti en mp3"},
            {"could not be tagged", "n'a pas pu recevoir ses balises"},
            {"is the same file as its target", "est le même fichier que sa cible"},
            {"Please look at the Error log", "Veuillez consulter le journal des erreurs"},
            {"Error creating stream", "Erreur de création du flux musical"},
            {"The procedure was stopped", "La procédure a été arrêtée"},
        });
    });
}

} // namespace quorvel::convert
