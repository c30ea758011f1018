/*
 * Supplies the French side of the maintenance texts, keyed by the English wording that the
 * commands and the re-index window pass to TrText. The key is the whole English string, so
 * rewording a text in the code means changing its entry here too. Both the commands object and the
 * choice window register the table in their constructors, before they ask for a caption.
 */
#include "MaintTexts.h"

#include "Translate.h"

#include <mutex>

namespace quorvel::ui {

// May be called any number of times and from several constructors: the table is added by the first
// call, and later calls return without touching it.
void RegisterMaintTexts() {
    // Being static, the flag is shared by all calls; call_once also makes a second thread wait
    // until the first has finished adding the texts.
    static std::once_flag once;
    std::call_once(once, [] {
        // Several entries are fragments that the commands join around a library name or path, so
        // each has to read well in its place. "va être vidée" is feminine, for instance, because
        // it follows "Bibliothèque" in the question about emptying.
        quorvel::AddFrenchTexts({
            {"Re-index Library", "Réindexer la bibliothèque"},
            {"Proceed", "Continuer"},
            {"Cancel", "Annuler"},
            {"All", "Tout"},
            {"None", "Aucun"},
            {"Invert", "Inverser"},
            {"Please check at least one field", "Veuillez cocher au moins un champ"},
            {"Indexing Library", "Indexation de la bibliothèque"},
            {"Compacting library", "Compactage de la bibliothèque"},
            {"Empty", "Vider"},
            {"FTS", "Index plein texte"},
            {"Library", "Bibliothèque"},
            {"is going to remove the following folders", "va retirer les dossiers suivants"},
            {"We are NOT deleting audio files", "Nous ne supprimons PAS les fichiers audio"},
            {"is going to be cleared (emptied)", "va être vidée"},
            {"Please select some tracks", "Veuillez sélectionner des pistes"},
            {"Warning", "Avertissement"},
            {"Duplicate files", "Fichiers en double"},
            {"Do you want to remove the duplicate entries from the library?",
             "Voulez-vous retirer les entrées en double de la bibliothèque ?"},
            {"No duplicate entries", "Aucune entrée en double"},
            {"This library", "Cette bibliothèque"},
            {"is going to be built from scratch", "va être reconstruite de zéro"},
            {"If you just want to add folder to it, select: Add folders to the library",
             "Pour y ajouter des dossiers, choisissez : Ajouter des dossiers à la bibliothèque"},
            {"If you want to update folders, select: Refresh folders from the library",
             "Pour mettre des dossiers à jour, choisissez : Actualiser les dossiers de la bibliothèque"},
            {"Select directories and audio formats", "Choisir les dossiers et les formats audio"},
            {"The previous library path was", "Le chemin précédent de la bibliothèque était"},
            {"Undefined", "Non défini"},
            {"You changed it to", "Vous l'avez changé en"},
            {"Do you want to save", "Voulez-vous enregistrer"},
            {"as the new library path", "comme nouveau chemin de la bibliothèque"},
            {"No libraries connected", "Aucune bibliothèque connectée"},
            {"Library version", "Version de la bibliothèque"},
            {"Could not restore the library", "Impossible de restaurer la bibliothèque"},
            {"Another program is connected to the library: it cannot be compacted now. Close it and try "
             "again.",
             "Un autre programme est connecté à la bibliothèque : elle ne peut pas être compactée "
             "maintenant. "
             "Fermez-le et réessayez."},
            {"The command did not complete", "La commande ne s'est pas terminée"},
            {"OK", "OK"},
        });
    });
}

} // namespace quorvel::ui
