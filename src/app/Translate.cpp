/*
 * Looks up the French form of an English text when language 2 is active and returns the English
 * text otherwise. The table starts with a built-in set and grows through AddFrenchTexts, so a
 * lookup finds just what was added before it. The language is an atomic read without a lock; the
 * table is guarded by a shared mutex, with many readers or one writer.
 */
#include "Translate.h"

#include <QHash>

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace quorvel {
namespace {
std::atomic<int> gLanguage{1};

std::shared_mutex gFrenchLock;

// Callers hold gFrenchLock for as long as they use the returned reference, since an insertion can
// reorganise the hash.
QHash<QString, QString>& french() {
    static QHash<QString, QString> t = {
        {QStringLiteral("Connected"), QStringLiteral("Connecté")},
        {QStringLiteral("No libraries connected"), QStringLiteral("Aucune bibliothèque connectée")},
        {QStringLiteral("Librairies"), QStringLiteral("Bibliothèques")},
        {QStringLiteral("File"), QStringLiteral("Fichier")},
        {QStringLiteral("Connect"), QStringLiteral("Connecter")},
        {QStringLiteral("Exit"), QStringLiteral("Quitter")},
        {QStringLiteral("Sorry !\rYou have to be connected to the libary to proceed."),
         QStringLiteral("Désolé !\rVous devez être connecté à la bibliothèque pour continuer.")},
        {QStringLiteral("Audio files format not supported"), QStringLiteral("Format de fichiers audio non supporté")},
        {QStringLiteral("Cannot Connect to %s"), QStringLiteral("Impossible de se connecter à %s")},
        {QStringLiteral("Patience"), QStringLiteral("Patience")},
        {QStringLiteral("scanning the directories"), QStringLiteral("analyse des répertoires")},
        {QStringLiteral("Cancel"), QStringLiteral("Annuler")},
    };
    return t;
}
} // namespace

// Any value other than 2 selects English, so Language() returns only 1 or 2.
void SetLanguage(int fLanguage) { gLanguage = (fLanguage == 2) ? 2 : 1; }
int Language() { return gLanguage; }

void AddFrenchTexts(std::initializer_list<TTextPair> fTexts) {
    std::unique_lock lock(gFrenchLock);
    auto& table = french();
    for (const TTextPair& p : fTexts)
        table.insert(QString::fromUtf8(p.English), QString::fromUtf8(p.French));
}

QString TrText(const char* fEnglish) {
    const QString en = QString::fromUtf8(fEnglish);
    if (gLanguage == 2) {
        std::shared_lock lock(gFrenchLock);
        const auto& table = french();
        const auto it = table.constFind(en);
        // The text is copied into the return value before the lock is released; a text without a
        // French entry falls through to the English one.
        if (it != table.constEnd())
            return *it;
    }
    return en;
}
} // namespace quorvel
