/*
 * Collects time-stamped lines in memory under a mutex and writes them out as one text when the log
 * is destroyed. DebugTrace() reaches the installed log through an atomic pointer that does not own
 * it. An installed log must therefore outlive every thread that still traces.
 */
#include "LogDebug.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTime>

#include <atomic>

TMyLogDebug::TMyLogDebug(const QString& fFileName) : oFileName(fFileName) {}

// Uninstalls itself first, so later DebugTrace() calls find no log rather than a destroyed one.
TMyLogDebug::~TMyLogDebug() {
    if (quorvel::CurrentDebugTrace() == this)
        quorvel::InstallDebugTrace(nullptr);
    WriteFile();
}

void TMyLogDebug::Add(const QString& fText) {
    const QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz")) + QLatin1Char('\t') + fText;
    QMutexLocker lock(&oLock);
    oLines.append(line);
}

QStringList TMyLogDebug::Lines() const {
    QMutexLocker lock(&oLock);
    return oLines;
}

bool TMyLogDebug::WriteFile() const {
    if (oFileName.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(oFileName).absolutePath());
    QSaveFile f(oFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QString text;
    {
        // Held only while joining the lines, so Add() never waits for the disk.
        QMutexLocker lock(&oLock);
        for (const QString& l : oLines) {
            text += l;
            text += QStringLiteral("\r\n");
        }
    }
    f.write(enc.encode(text));
    return f.commit();
}

namespace quorvel {
static std::atomic<TMyLogDebug*> gTrace{nullptr};

void InstallDebugTrace(TMyLogDebug* fLog) { gTrace.store(fLog); }
TMyLogDebug* CurrentDebugTrace() { return gTrace.load(); }
void DebugTrace(const QString& fText) {
    if (TMyLogDebug* t = gTrace.load())
        t->Add(fText);
}
} // namespace quorvel
