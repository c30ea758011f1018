/*
 * Adds a table of English and French text pairs to the program's translations. The English text is
 * the key, so the code that shows a text passes the English wording to the translator and gets the
 * French one when it applies. Registration has to come before the first lookup, which is why the
 * grid's constructor and the column captions both ask for it.
 */
#include "grid/GridTexts.h"

#include "Translate.h"

#include <mutex>

namespace quorvel::grid {

// Can be called from as many places as need the texts; calls after the first add nothing. A caller
// that can run before the grid exists, such as TitlesColumnCaption, therefore makes the call
// itself and does not depend on who came first.
void RegisterGridTexts() {
    // Shared by all calls for the life of the program. A second thread that arrives during the
    // first registration waits in call_once until the table is in, so it does not go on to look up
    // texts that are still missing.
    static std::once_flag once;
    std::call_once(once, [] {
        // Each left text must match the wording used in the code letter for letter, including case
        // and punctuation: "track #" and "tracks" are the keys CountLine asks for. Changing a
        // caption in the code means changing its key here too. A placeholder such as %1 has to
        // appear in both languages, or the number has nowhere to go.
        quorvel::AddFrenchTexts({
            // Columns and count line.
            {"Audio format", "Format audio"},
            {"Bit rate", "Débit"},
            {"File name", "Nom du fichier"},
            {"File directory", "Répertoire du fichier"},
            {"Time", "Durée"},
            {"Sample rate", "Fréqu. d'échantillonnage"},
            {"Created", "Crée"},
            {"Modified", "Modifié"},
            {"All", "Tous"},
            {"No", "Pas de"},
            {"track #", "piste #"},
            {"tracks", "pistes"},
            // Context menu.
            {"Play now", "Jouer maintenant"},
            {"Play next", "Jouer prochain"},
            {"Play last", "Jouer dernier"},
            {"Play first", "Jouer premier"},
            {"Selected files information", "Selected files information"},
            {"Copy data to clipboard", "Copier les données dans le presse papier"},
            {"Composition", "Composition"},
            {"Selected \"Name, title or movement\"", "Étiquettes \"Nom, titre ou mouvement\" sélectionnées"},
            {"Selected folders path", "Chemins des dossiers sélectionnés"},
            {"View cover", "Voir pochette"},
            {"Show/hide columns", "Montrer/cacher les colonnes"},
            {"Edit tags", "Édition des étiquettes"},
            {"Manually", "Manuellement"},
            {"Remove selected folders from library", "Retirer les dossiers sélectionnés de la bibliothèque"},
            {"Invoke the library manager to remove selected folders",
             "Invoquer le gestionnaire de bibliothèque pour retirer les dossiers sélectionnés"},
            {"Undo last manual edit", "Annuler la dernière édition manuelle"},
            {"Copy or convert files", "Copier ou convertir les pistes"},
            {"Explore directory", "Explorer le dossier"},
            {"Random tracks", "Pistes choisies aléatoirement"},
            // Messages and windows.
            {"No files selected", "Aucun fichier sélectionné"},
            {"The path does not exist", "Le chemin n'existe pas"},
            {"Copied to clipboard", "Copié dans le presse-papiers"},
            {"Select the columns you want visible", "Sélectionnez les colonnes que vous voulez visibles"},
            {"Select the columns you want to search on", "Sélectionner vos colonnes de recherche"},
            {"Please check at least one field", "S'il vous plaît cocher au moins un champ"},
            {"Classical", "Classique"},
            {"Jazz or other", "Jazz ou autres"},
            {"Jazz or other styles of music", "Jazz ou autres styles de musique"},
            {"None", "Aucun"},
            {"Invert", "Inverser"},
            {"Proceed", "Continuer"},
            {"Cancel", "Annuler"},
            {"Close", "Fermer"},
            {"Cannot Compute", "Ne peut pas calculer"},
            // Cover gallery.
            {"Album", "Album"},
            {"Change sorting order", "Changer le tri"},
            {"Clear List", "Effacer liste de lecture"},
            {"Please select one or many covers by clicking",
             "S'il vous plaît, sélectionnez une ou plusieurs pochettes en cliquant"},
            {"Sorting album covers", "Triage des pochettes d'albums"},
            {"Available", "Disponible"},
            {"Sort order", "Ordre de tri"},
            {"Predefined sorts", "Tris prédéfinis"},
            {"Card size: %1 pixels", "Taille des pochettes : %1 pixels"},
            {"Add", "Ajouter"},
            {"Remove", "Retirer"},
        });
    });
}

} // namespace quorvel::grid
