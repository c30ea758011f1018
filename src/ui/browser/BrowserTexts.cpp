/*
 * Supplies the English-to-French table for the browser's panels, menus, dialogs and messages, and
 * hands it over in one call, once per run of the program. The English text is itself the key: code
 * elsewhere passes the same words to TrText, so a caption changed there needs the same change
 * here. Some entries are whole sentences, others are single words that callers put into a
 * sentence, such as "columns" or "remove".
 */
#include "browser/BrowserTexts.h"

#include "Translate.h"

#include <mutex>

namespace quorvel::browser {

// Must run before the first TrText that needs one of these texts. That is why it is called at the
// head of the check-list form's constructor, ahead of Retranslate, and also inside the static
// count checks of TBrowserLayout, which can be used without any widget. Repeated calls cost
// little, so a new widget or message function can simply call it first without finding out whether
// another one already has.
void RegisterBrowserTexts() {
    static std::once_flag once;
    // If two threads arrive together, one runs the table and the other waits until it is done, so
    // no caller returns with the texts half added. Should the call throw, the flag stays unset and
    // the next caller tries again.
    std::call_once(once, [] {
        // Keys differ by case, so "Instrument" and "instrument" are two entries, and both are
        // needed. A translation must keep the placeholders of its key, and keep them in the same
        // order, because DialogCountError fills them one after another: "Sorry! Please %s %d %s"
        // takes the verb, the number and the noun, and in French ends in "supprimez 2 colonnes".
        // Single words must fit the sentences that take them in: "columns" also completes "Vous
        // devez choisir un maximum de 7 colonnes". Entries that read alike in both languages, such
        // as "Album" or "Jazz", are listed too.
        quorvel::AddFrenchTexts({
            // Panel headers and count words.
            {"Artist", "Artiste"},
            {"Artists", "Artistes"},
            {"Album", "Album"},
            {"Albums", "Albums"},
            {"Album Artist", "Interprète"},
            {"performer", "interprète"},
            {"performers", "interprètes"},
            {"Genre", "Genre"},
            {"Genres", "Genres"},
            {"Composer", "Compositeur"},
            {"Composers", "Compositeurs"},
            {"Composition", "Composition"},
            {"Compositions", "Compositions"},
            {"Instrument", "Instrument"},
            {"instrument", "instrument"},
            {"Instruments", "Instruments"},
            {"Period", "Période"},
            {"Periods", "Périodes"},
            {"Grouping", "Regroupement"},
            {"group", "groupe"},
            {"groups", "groupes"},
            {"Audio spec.", "Audio spec."},
            {"All", "Tous"},
            {"No", "Pas de"},
            {"<No data to display>", "<Aucune donnée à afficher>"},
            {"Ensemble/Orchestra", "Ensemble/Orchestre"},
            // Hints.
            {"Click here to clear the selection for this column",
             "Cliquez ici pour annuler la sélection de cette colonne"},
            {"Click to select an item in this column by typing",
             "Cliquez pour sélectionner un élément dans cette colonne en saisissant"},
            {"You can re-order the columns by dragging them", "Vous pouvez réordonner les colonnes en les faisant glisser"},
            {"Artwork view (On/Off)", "Affichage des pochettes (Oui/Non)"},
            {"Show Compositions", "Afficher les compositions"},
            {"Show Albums", "Afficher les albums"},
            {"Filter instruments or orchestras", "Filtrer instruments ou ensembles"},
            {"Double-click here or on the <Album> header above to show/hide album covers",
             "Double-cliquez ici ou sur l'en-tête <Album> pour afficher ou cacher les pochettes"},
            {"Double-click here or on the <Composition> header above to show/hide album covers",
             "Double-cliquez ici ou sur l'en-tête <Composition> pour afficher ou cacher les pochettes"},
            // Panel menu.
            {"Play now", "Jouer maintenant"},
            {"Play next", "Jouer prochain"},
            {"Play last", "Jouer dernier"},
            {"Play first", "Jouer premier"},
            {"Random program", "Programme aléatoire"},
            {"Clear playing queue", "Effacer la liste de lecture"},
            {"Add to end of playing queue", "Ajouter à la fin de la liste de lecture"},
            {"Random now: 1 %s", "Aléatoire maintenant: 1 %s"},
            {"Random last: 1 %s", "Aléatoire dernier: 1 %s"},
            {"Show metadata for selected %s", "Visualiser métadonnées des %s sélectionnés "},
            {"Clear List", "Effacer la liste"},
            // Column menu and dialog.
            {"Arrange columns", "Organiser les colonnes"},
            {"Covers display", "Affichage des pochettes d'albums"},
            {"Select your columns", "Sélectionnez vos colonnes"},
            {"Available", "Disponible"},
            {"To display", "Afficher ces colonnes"},
            {"Classical", "Classique"},
            {"Jazz", "Jazz"},
            {"Other musical style", "Autre style musical"},
            {"Rock, pop, world music etc.", "Rock, pop, musique ethnique etc."},
            {"Right fixed column (Album or Composition)", "Colonne de droite fixe (Album ou Composition)"},
            {"Proceed", "Continuer"},
            {"Cancel", "Annuler"},
            {"You must choose at least one column", "Vous devez choisir au moins une colonne"},
            {"You must choose a maximum of %d %s", "Vous devez choisir un maximum de %d %s"},
            {"columns", "colonnes"},
            {"column", "colonne"},
            {"Sorry! I cannot add one more", "Désolé! Je ne peux pas en ajouter une de plus"},
            {"Sorry! Please %s %d %s", "Désolé! S'il vous plaît %s %d %s"},
            {"remove", "supprimez"},
            // Check-list dialog.
            {"None", "Aucun"},
            {"Invert", "Inverser"},
            // Play commands and the fixed panel.
            {"You are going to send to the playing queue", "Vous allez envoyer à la liste pour jouer"},
            {"audio tracks", "pistes audio"},
            {"Are you sure?", "Êtes-vous sûr?"},
            {"Please select at least one album", "S'il vous plaît sélectionnez au moins un album"},
            {"Please select at least one composition", "S'il vous plaît sélectionnez au moins une composition"},
            {"No Pdf file found", "Aucun fichier PDF trouvé"},
            {"No URL present", "Aucune adresse URL présente"},
            {"This link was not opened (only http and https links open):",
             "Ce lien n'a pas été ouvert (seuls les liens http et https s'ouvrent):"},
            // Saved views.
            {"Save current view", "Enregistrer la vue actuelle"},
            {"Please enter a name/description for this view", "Entrez un nom ou une description pour cette vue"},
            {"Save", "Enregistrer"},
            {"Saved views", "Vues enregistrées"},
            {"The view name cannot be blank", "Le nom de la vue ne peut pas être vide"},
            {"No views have saved yet", "Aucune vue n'a encore été enregistrée"},
            {"You need to first save a view", "Vous devez d'abord enregistrer une vue"},
            {"Select", "Sélectionner"},
            {"Delete", "Supprimer"},
            {"To delete views, first check each line", "Pour supprimer des vues, cochez d'abord chaque ligne"},
            {"then click button", "puis cliquez sur le bouton"},
            {"Deleting all checked views", "Suppression de toutes les vues cochées"},
            {"Recover view", "Rappeler une vue"},
            // The lists' navigation bar.
            {"First", "Premier"},
            {"Prior page", "Page précédente"},
            {"Prior", "Précédent"},
            {"Next", "Suivant"},
            {"Next page", "Page suivante"},
            {"Last", "Dernier"},
            {"Save bookmark", "Placer un signet"},
            {"Go to bookmark", "Aller au signet"},
        });
    });
}

} // namespace quorvel::browser
