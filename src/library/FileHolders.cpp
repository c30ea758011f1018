#include "FileHolders.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace quorvel::library {

QList<qint64> ProcessesHoldingFile(const QString& fFile) {
    QList<qint64> pids;
    struct stat target {};
    if (::stat(QFile::encodeName(fFile).constData(), &target) != 0)
        return pids;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString fdDir = QStringLiteral("/proc/") + entry + QStringLiteral("/fd");
        for (const QString& fd :
             QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // The open file itself (stat follows the link), not its name: a
            // file renamed or reached by another path is still recognised.
            struct stat open {};
            if (::stat(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(), &open) == 0 &&
                open.st_dev == target.st_dev && open.st_ino == target.st_ino) {
                pids << pid;
                break;
            }
        }
    }
    return pids;
}

} // namespace quorvel::library
