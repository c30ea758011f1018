// The INI reader on any bytes: never crashes; a file it loads reads back
// the same after a key is written and the text read back.
#include "IniFile.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* fData, size_t fSize) {
    // In memory where there is a tmpfs: the harness writes a file per run.
    static const QString file = (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                           : QDir::tempPath()) +
                                QStringLiteral("/quorvel-fuzz-%1.ini").arg(::getpid());
    static const struct Remove {
        ~Remove() { QFile::remove(file); }
    } remove;
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(fData), qint64(fSize));
    }
    TIniFile ini(file);
    if (!ini.Load())
        return 0;
    for (const QString& s : ini.Sections())
        for (const QString& k : ini.Keys(s))
            ini.ReadString(s, k);
    ini.WriteString(QStringLiteral("View"), QStringLiteral("UseNoDataLabel"), QStringLiteral("1"));
    {
        // The text Save would write (Save itself syncs to disk: too slow here).
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(ini.Text().toUtf8());
    }
    TIniFile back(file);
    if (!back.Load() || back.Text() != ini.Text())
        std::abort(); // what is written reads back the same
    return 0;
}
