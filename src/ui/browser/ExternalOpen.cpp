/*
 * Decides which links and PDF files may be opened outside the program, by testing scheme and host
 * or by searching the folders of audio files.
 */
#include "browser/ExternalOpen.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorvel::browser {

QUrl SafeWebLink(const QString& fLink) {
    // Strict mode rejects malformed links that the tolerant mode would repair; only surrounding
    // spaces are forgiven.
    const QUrl url(fLink.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QUrl();
    return url;
}

// The first spelling wins: "B", "a", "b" gives "a", "B".
QStringList SortedUnique(const QStringList& fTexts) {
    QStringList out;
    for (const QString& t : fTexts) {
        const bool known = std::any_of(out.begin(), out.end(), [&](const QString& o) {
            return o.compare(t, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            out << t;
    }
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

QStringList PdfFilesBeside(const QStringList& fAudioFiles) {
    QStringList folders;
    for (const QString& f : fAudioFiles)
        folders << QFileInfo(f).absolutePath();
    QStringList found;
    // Reducing the folders first means that a folder with many titles is read once.
    for (const QString& folder : SortedUnique(folders)) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
        // isFile() follows symbolic links, so links need their own test.
        for (const QFileInfo& fi : files)
            if (fi.isFile() && !fi.isSymLink() && fi.fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                found << fi.absoluteFilePath();
    }
    return SortedUnique(found);
}

} // namespace quorvel::browser
