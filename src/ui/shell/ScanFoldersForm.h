#pragma once
// TScanFilesForLibraryForm: the folder chooser of "Add folders to the library"
// and "Refresh folders from the library" ("Select directories and audio
// formats"): a tree of the file system, the list of folders to scan and the
// audio formats to read. "Proceed" stores both in the settings file of the
// scanning program and closes the window; the caller then scans Folders().
#include <QDialog>
#include <QStringList>

class QFileSystemModel;
class QListWidget;
class QPushButton;
class QTreeView;

class TScanFilesForLibraryForm : public QDialog {
    Q_OBJECT
public:
    // fAppName: the program whose settings file holds the folders and formats
    // ("QuorvelLite"). fDefaultPath not empty: the folder list starts empty,
    // the caption names the path and the tree opens on it.
    explicit TScanFilesForLibraryForm(const QString& fAppName, const QString& fDefaultPath = QString(),
                                      QWidget* fParent = nullptr);

    QStringList Folders() const;
    QStringList CheckedFormats() const;

    // Adds a folder to the list; false (and the user told why) when refused.
    bool AddFolder(const QString& fFolder);
    // Adds the folders of a text, one per line (the clipboard's).
    void PasteFolders(const QString& fText);
    // Adds the dropped folders; files are ignored with a message.
    void AddDropped(const QStringList& fPaths);
    // "Proceed": checks, stores and closes; false when the window stays open.
    bool Proceed();

protected:
    void changeEvent(QEvent* fEvent) override;
    bool eventFilter(QObject* fWatched, QEvent* fEvent) override;

private:
    void retranslate();
    void load();
    QString selectedTreeFolder() const;

    QString oAppName;
    QString oDefaultPath;
    QFileSystemModel* oFs = nullptr;
    QTreeView* oTree = nullptr;
    QListWidget* oFolders = nullptr;
    QListWidget* oFormats = nullptr;
    QPushButton* oAdd = nullptr;
    QPushButton* oParent = nullptr;
    QPushButton* oExplore = nullptr;
    QPushButton* oClear = nullptr;
    QPushButton* oProceed = nullptr;
    QPushButton* oCancel = nullptr;
};
