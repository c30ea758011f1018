/*
 * Holds the main menu as one constant list, with a row for each submenu and item, from which the
 * menu bar is built. A row gives its place as the English captions of the submenus above it,
 * joined by "/", so a submenu's caption is also a key: "Recently added" under "View" is the parent
 * of the rows whose path is "View/Recently added". The Id is the second key, by which code finds
 * an action whatever language is shown. Rows appear in the menus in the order they have here.
 */
#include "CommandTable.h"

namespace quorvel::ui {

// The list is built on the first call and the same object is returned from then on, so the
// reference and the text pointers in it stay valid for later use. Being local to the function, it
// is ready whenever a caller asks, without depending on the order in which static objects of
// different source files are set up.
const QList<TCommandSpec>& MainMenuCommands() {
    using K = TCommandKind;
    // A submenu's row must stand above its items, because the builder looks each path up while it
    // walks the list. Renaming a submenu means changing the path of every row beneath it,
    // character for character. Each Id must be unique, since it becomes a hash key and a second
    // row would replace the first there. Fields left out take their defaults: a normal item, no
    // group, not checked. A Grouped row needs a group name, and each of the four groups here
    // starts with exactly one row checked.
    static const QList<TCommandSpec> table = {
        // File
        {"menuFile", "", "File", nullptr, K::Menu},
        {"menuPlaylists", "File", "Playlists", nullptr, K::Menu},
        {"actSavePlaylist", "File/Playlists", "Save as playlist", nullptr},
        {"actLoadPlaylistErase", "File/Playlists", "Load playlist, erasing currrent", nullptr},
        {"actLoadPlaylistAdd", "File/Playlists", "Load playlist, adding to current", nullptr},
        {"menuFlavors", "File", "Flavors", nullptr, K::Menu},
        {"actConnect", "File", "Connect", nullptr},
        {"actReindex", "File", "Re-index library", nullptr},
        {"actCompact", "File", "Compact library", nullptr},
        {"actSyncFts", "File", "Synchronize FTS Table", nullptr},
        {"actFlavorsRegistration", "File", "Flavors registration", nullptr},
        {"actExit", "File", "Exit", "Ctrl+Q"},
        // Music
        {"menuMusic", "", "Music", nullptr, K::Menu},
        {"actAddFolders", "Music", "Add folders to the library", nullptr},
        {"actRefreshFolders", "Music", "Refresh folders from the library", nullptr},
        {"actRefreshFoldersReread", "Music", "Refresh folders (read every file again)", nullptr},
        {"actRemoveFolders", "Music", "Remove selected folders from library", "Ctrl+D"},
        {"actReconstitute", "Music", "Reconstitute the library", nullptr},
        {"actRemoveDuplicates", "Music", "Remove duplicate entries", nullptr},
        {"actEmptyLibrary", "Music", "Empty library", nullptr},
        // Edit
        {"menuEdit", "", "Edit", nullptr, K::Menu},
        {"actReload", "Edit", "Cancel filter/Reload library data", nullptr},
        {"actFilter", "Edit", "Filter library", nullptr},
        {"actEditTags", "Edit", "Edit tags manually", "Ctrl+I"},
        {"actCopyConvert", "Edit", "Copy or convert files", "Ctrl+C"},
        {"actUndoEdit", "Edit", "Undo edit", "Ctrl+Z"},
        // Skins: one item per style, made at run time
        {"menuSkins", "", "Skins", nullptr, K::Menu},
        // View
        {"menuView", "", "View", nullptr, K::Menu},
        {"menuRecent", "View", "Recently added", nullptr, K::Menu},
        {"actRecent20", "View/Recently added", "Around 20", nullptr},
        {"actRecent40", "View/Recently added", "Around 40", nullptr},
        {"actRecent60", "View/Recently added", "Around 60", nullptr},
        {"actRecent80", "View/Recently added", "Around 80", nullptr},
        {"actRecent100", "View/Recently added", "Around 100", nullptr},
        {"actColumnsTop", "View", "Columns (Top panel)", nullptr},
        {"actColumnsBottom", "View", "Columns (Bottom panel)", nullptr},
        {"actQueueDisplay", "View", "Edit playing queue display", nullptr},
        {"actArtwork", "View", "Artwork view (On/Off)", nullptr, K::Check},
        {"actOpenPanels", "View", "Open all panels splitters", nullptr},
        {"actSlideQueue", "View", "Open/close playing queue panel", nullptr},
        {"actTrackPanelHeight", "View", "Increase track panel height", nullptr},
        {"actCoversDisplay", "View", "Covers display", nullptr, K::Check},
        {"actBiggerFont", "View", "Bigger font", nullptr},
        {"actSmallerFont", "View", "Smaller font", nullptr},
        {"actPlayingTime", "View", "Playing time", "Ctrl+Alt+T"},
        {"actKeyboard", "View", "Popup  keyboard", nullptr},
        // Quorvel
        {"menuQuorvel", "", "Quorvel", nullptr, K::Menu},
        {"actDataFolder", "Quorvel", "Quorvel data folder", nullptr},
        // Settings
        {"menuSettings", "", "Settings", nullptr, K::Menu},
        {"menuOutput", "Settings", "Output", nullptr, K::Menu},
        {"actOutputD", "Settings/Output", "Direct Sound", nullptr, K::Grouped, "output", true},
        {"actOutputW", "Settings/Output", "WASAPI", nullptr, K::Grouped, "output"},
        {"menuAudio", "Settings", "Audio", nullptr, K::Menu},
        {"actBufferSize", "Settings/Audio", "Audio buffer size", nullptr},
        {"actOutputExternal", "Settings/Audio", "Output to external", nullptr, K::Check},
        {"menuCovers", "Settings", "Album covers", nullptr, K::Menu},
        {"actCoverFile", "Settings/Album covers", "External graphic file", nullptr, K::Grouped, "covers"},
        {"actCoverAsk", "Settings/Album covers", "Ask before saving", nullptr, K::Grouped, "covers", true},
        {"actCoverEmbed", "Settings/Album covers", "Embed inside audio file", nullptr, K::Grouped, "covers"},
        {"menuFonts", "Settings", "Change fonts", nullptr, K::Menu},
        {"actFontsSearch", "Settings/Change fonts", "Search panel", nullptr, K::Grouped, "fonts", true},
        {"actFontsQueue", "Settings/Change fonts", "Playing queue", nullptr, K::Grouped, "fonts"},
        {"actFontsBoth", "Settings/Change fonts", "Both", nullptr, K::Grouped, "fonts"},
        {"menuTagMapping", "Settings", "Tag mapping", nullptr, K::Menu},
        {"actCustomTags", "Settings/Tag mapping", "Custom tags", nullptr},
        {"actStandardTags", "Settings/Tag mapping", "Standard tags", nullptr},
        {"actUnassigned", "Settings", "Display ( Unassigned )", nullptr, K::Check},
        // Random play
        {"menuRandom", "", "Random play", nullptr, K::Menu},
        {"actPick200", "Random play", "Pick 200 tracks/movements from bottom panel", nullptr},
        {"menuPickOne", "Random play", "Pick one album or composition from right panel", nullptr, K::Menu},
        {"actPickOneClear", "Random play/Pick one album or composition from right panel", "Clear playing queue",
         nullptr},
        {"actPickOneAppend", "Random play/Pick one album or composition from right panel",
         "Append to playing queue", nullptr},
        {"menuPickMany", "Random play", "Pick 5 albums or 20 compositions from right panel", nullptr, K::Menu},
        {"actPickManyClear", "Random play/Pick 5 albums or 20 compositions from right panel",
         "Clear playing queue", "Ctrl+W"},
        {"actPickManyAppend", "Random play/Pick 5 albums or 20 compositions from right panel",
         "Append to playing queue", "Ctrl+H"},
        // Languages
        {"menuLanguages", "", "Languages", nullptr, K::Menu},
        {"actEnglish", "Languages", "English", nullptr, K::Grouped, "languages", true},
        {"actFrench", "Languages", "French", nullptr, K::Grouped, "languages"},
        // Help
        {"menuHelp", "", "Help", nullptr, K::Menu},
        {"actHelp", "Help", "Help", "F1"},
        {"actAbout", "Help", "About", nullptr},
        {"actAboutLame", "Help", "About LAME", nullptr},
        {"actLibraryVersion", "Help", "Library version", nullptr},
    };
    // Two examples of how rows are read. actRecent40 has the path "View/Recently added", so it
    // lands in the submenu made by menuRecent, as a plain item without a shortcut. actPickOneClear
    // and actPickManyClear share the caption "Clear playing queue" and still stay apart, because
    // items are known by Id; two submenus with the same path and caption would share one key, and
    // later items would go to the second. Captions are also what is handed to the translation, so
    // rewording one changes the text that is looked up.
    return table;
}

} // namespace quorvel::ui
