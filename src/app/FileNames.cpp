/*
 * Works on directory entries as raw bytes, reading them with opendir and readdir because a QString
 * may not carry them. UndecodableNames tests each entry with FileNameIsUtf8 and passes the failing
 * ones to EscapedFileName for display.
 */
#include "FileNames.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace quorvel {

QString EscapedFileName(const QByteArray& fName) {
    QString out;
    for (qsizetype i = 0; i < fName.size();) {
        const uchar c = uchar(fName[i]);
        // The lead byte gives the length of the sequence: 0xC3 means 2, 0xE9 means 3, and a stray
        // continuation byte such as 0x80 means 0 and is escaped.
        const int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len > 0 && i + len <= fName.size() && !(len == 1 && c < 0x20)) {
            const QByteArray chunk = fName.mid(i, len);
            const QString text = QString::fromUtf8(chunk);
            if (text.toUtf8() == chunk) { // not overlong, no lone surrogate
                out += text;
                i += len;
                continue;
            }
        }
        // Only one byte is consumed, so reading resumes at the next: the bytes 63 61 66 E9 give
        // "caf\xE9", as E9 announces three bytes and only one is left.
        out += QStringLiteral("\\x") + QString::number(uint(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        ++i;
    }
    return out;
}

bool FileNameIsUtf8(const QByteArray& fName) {
    return QFile::encodeName(QFile::decodeName(fName)) == fName;
}

QList<TUndecodableName> UndecodableNames(const QString& fFolder) {
    QList<TUndecodableName> out;
    const QByteArray folder = QFile::encodeName(fFolder);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return out;
    const QString prefix = fFolder.endsWith(QLatin1Char('/')) ? fFolder : fFolder + QLatin1Char('/');
    while (dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        if (FileNameIsUtf8(raw))
            continue;
        struct stat st {};
        // The raw bytes must be used here, as the escaped path names no real file. stat follows
        // links, so a link to a folder counts as a folder; when it fails, the entry is listed as a
        // file.
        const bool isDir = ::stat((folder + '/' + raw).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        out.append({prefix + EscapedFileName(raw), isDir});
    }
    ::closedir(dir);
    return out;
}

} // namespace quorvel
