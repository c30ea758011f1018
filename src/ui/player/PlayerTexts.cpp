/*
 * Pairs the English interface texts of the player with their French wording and hands the whole
 * table to the translation code in a single call. The English text is the first member of each
 * pair and acts as the key: the tool bar passes the same literals to TrText when it fills its
 * buttons and menus. One registration function holds the table, guarded so that it runs once
 * however many windows ask for it. A window has to call that function before it asks for its first
 * text, as the tool bar does at the top of its constructor.
 */
#include "player/PlayerTexts.h"

#include "Translate.h"

#include <mutex>

// Can be called by each window that shows these texts, in any order and as often as needed: the
// first call adds the table, later ones return without touching it. To add a text, put a new pair
// in the table and use exactly the same English literal at the place that displays it. Rewording
// an English text means changing both places together, since "One & stop" in the tool bar finds
// "Une & arrêt" only while the two spellings agree, capitals and punctuation included.
void RegisterPlayerTexts() {
    // Static, so that all calls share one flag for the life of the program. A plain local flag
    // would be new on each call, and the table would be added again every time a window is built.
    static std::once_flag once;
    // Callers that arrive while the first one is still adding the texts wait here until it has
    // finished, so on return the table is complete for each of them. If the lambda throws, the
    // flag stays unset and the next call tries again. The lambda captures nothing, so the result
    // does not depend on which window came first. It must not call RegisterPlayerTexts itself,
    // because it would then wait for its own end.
    std::call_once(once, [] {
        // Each inner brace holds exactly two texts, English then French, and the comma between
        // them is the only separator. Long texts are written as several adjacent literals which
        // the compiler joins, so the space at the end of a piece is needed to keep two words
        // apart, and a stray comma would split one text in two. Tags inside a text belong to it,
        // in the key as well as in the translation. Words that are the same in both languages,
        // such as "Album" or "Pause", are listed too.
        quorvel::AddFrenchTexts({
            // Track information and summary.
            {"Sample rate", "Échantillonnage"},
            {"Artist", "Artiste"},
            {"Album", "Album"},
            {"Title", "Titre"},
            {"Composition", "Composition"},
            {"Composer", "Compositeur"},
            {"Performers", "Interprètes"},
            {"Tr.", "Pst."},
            {"Right-click to change the info displayed", "Clic-droit pour changer l'information affichée"},
            {"Seeking time", "Recherche du temps"},
            {"Cannot Compute", "Ne peut pas calculer"},
            {"out of", "sur"},
            {"none", "aucune"},
            // Messages.
            {"This action makes sense only for a 2 lines display",
             "Cette action n'a de sens que pour un affichage à 2 lignes"},
            {"The list is empty", "La liste est vide"},
            {"The path does not exist", "Le chemin n'existe pas"},
            {"Not found", "Pas trouvé"},
            {"File not found", "Fichier non trouvé"},
            {"Audio files format not supported", "Format de fichiers audio non supporté"},
            // Queue menu.
            {"Display fields", "Champs affichés"},
            {"Group actions", "Actions de groupe"},
            {"Group", "Grouper"},
            {"Ungroup", "Dégrouper"},
            {"Expand tree", "Déployer l'arbre"},
            {"Contract tree", "Replier l'arbre"},
            {"Edit display", "Modifier l'affichage"},
            {"Classical format", "Format classique"},
            {"Other format", "Autre format"},
            {"Remove track(s)", "Retirer le(s) morceau(x)"},
            {"Open containing folder", "Ouvrir le dossier"},
            {"Copy or convert tracks", "Copier ou convertir les morceaux"},
            {"Classical", "Classique"},
            // Tool bar.
            {"Player controls", "Contrôles du lecteur"},
            {"Mute", "Muet"},
            {"Volume", "Volume"},
            {"Play", "Jouer"},
            {"Stop", "Arrêt"},
            {"Pause", "Pause"},
            {"Rewind", "Retour rapide"},
            {"Forward", "Avance rapide"},
            {"Previous", "Précédent"},
            {"Next", "Suivant"},
            {"Clear list", "Vider la liste"},
            {"Loop mode", "Mode de boucle"},
            {"Play list", "Jouer liste"},
            {"Loop list", "Liste en boucle"},
            {"Loop one", "Une en boucle"},
            {"One & stop", "Une & arrêt"},
            {"Random mode/Order list manually", "Mode aléatoire/Réorganiser la liste manuellement"},
            {"Randomize by Titles/Tracks", "Aléatoire par Titres/Pistes"},
            {"Randomize by Compositions", "Aléatoire par Compositions"},
            {"Randomize by Albums", "Aléatoire par Albums"},
            {"Back to Original Order", "Retour à l'ordre d'origine"},
            {"Playlists/Export to external player", "Listes de lecture/Exporter vers un lecteur externe"},
            {"Save as playlist", "Sauvegarder comme liste de lecture"},
            {"Load playlist, replacing current",
             "Charger une liste de lecture remplaçant la liste des morceaux en cours"},
            {"Load playlist, adding to current",
             "Charger une liste de lecture en l'ajoutant à la liste des morceaux en cours"},
            {"Send playlist to external player", "Envoyer la liste de lecture au lecteur externe"},
            {"Assign rating to the selected track", "Attribuer une note au morceau sélectionné"},
            {"No action", "Aucune action"},
            {"Assign a rating of 5 stars", "Attribuer une note de 5 étoiles"},
            {"Assign a rating of 4 stars", "Attribuer une note de 4 étoiles"},
            {"Assign a rating of 3 stars", "Attribuer une note de 3 étoiles"},
            {"Assign a rating of 2 stars", "Attribuer une note de 2 étoiles"},
            {"Assign a rating of 1 star", "Attribuer une note de 1 étoile"},
            {"Assign a rating of 0 star", "Attribuer une note de 0 étoile"},
            {"Delete track rating", "Supprimer la note du morceau"},
            {"Selected files information/edit", "Information/édition des fichiers sélectionnés"},
            {"Selected files information", "Information sur les fichiers sélectionnés"},
            {"Locate selected file for editing", "Localiser le fichier sélectionné pour l'éditer"},
            // Playlist dialogs.
            {"Quorvel playlist files", "Listes de lecture Quorvel"},
            {"All files", "Tous les fichiers"},
            // External player.
            {"No external player is set: choose one in the settings (explay).",
             "Aucun lecteur externe n'est défini : choisissez-en un dans les paramètres (explay)."},
            {"Could not be saved", "Ne peut pas être sauvegardé"},
            {"The external player could not be started", "Le lecteur externe n'a pas pu être démarré"},
            // Queue display dialog.
            {"Playing queue configuration", "Configuration de la liste de lecture"},
            {"Other styles", "Autres styles"},
            {"Show CD track number", "Afficher le numéro de piste du CD"},
            {"Show rating", "Afficher la note"},
            {"Show thumbnails", "Afficher les vignettes"},
            {"Available fields", "Champs disponibles"},
            {"First line", "Première ligne"},
            {"Second line", "Deuxième ligne"},
            {"Name, title or movement", "Nom, titre ou mouvement"},
            {"Album artists", "Artistes de l'album"},
            {"Proceed", "Continuer"},
            {"Cancel", "Annuler"},
            // Audio settings.
            {"Please close and restart the player to take effect",
             "Veuillez fermer et redémarrer le lecteur pour que le changement prenne effet"},
            {"Warning", "Attention"},
            {"If you do <B>NOT</B> have any volume adjustment mechanism in your audio equipement chain "
             "(preamplifier, DAC or active speakers with volume control, mixing table etc...).<BR>Depending "
             "on "
             "the hardware device driver, the software volume adjustment in ASIO or WASAPI may or may "
             "<B>NOT</B> "
             "work, so <B>test with headphones</B> prior to play with the speakers, if it is the case.",
             "Si vous n'avez <B>PAS</B> de réglage de volume dans votre chaîne audio (préamplificateur, DAC "
             "ou "
             "enceintes actives avec contrôle du volume, table de mixage etc...).<BR>Selon le pilote du "
             "périphérique, le réglage logiciel du volume en ASIO ou WASAPI peut <B>NE PAS</B> fonctionner, "
             "donc "
             "<B>testez avec un casque</B> avant de jouer sur les enceintes, si c'est le cas."},
            {"Buffer Length in milliseconds (Does NOT apply to ASIO driver)",
             "Longueur du tampon en millisecondes (Ne s'applique PAS au pilote ASIO)"},
            {"ms", "ms"},
            // Mini player.
            {"Back to the main window", "Retour à la fenêtre principale"},
        });
    });
}
