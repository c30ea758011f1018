#pragma once
// What the "URLs" and "Booklet in PDF" commands may hand to the desktop:
// web links only when they are http or https, and PDF booklets only when they
// are regular files ending in ".pdf" in the folder of a listed title.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quorvel::browser {

// The link as a URL when it is an http or https address with a host; an
// invalid URL otherwise (file:, javascript:, a program path...).
QUrl SafeWebLink(const QString& fLink);
// Sorted, without duplicates (ignoring case).
QStringList SortedUnique(const QStringList& fTexts);
// The PDF booklets beside the given audio files: the regular files ending in
// ".pdf" (any case) of each file's folder, not of its subfolders; each once.
QStringList PdfFilesBeside(const QStringList& fAudioFiles);

} // namespace quorvel::browser
