#pragma once
// The debug trace: time-stamped lines kept in memory and written to Debug.txt
// (UTF-16 with byte-order mark) when the program ends.
#include <QMutex>
#include <QString>
#include <QStringList>

class TMyLogDebug {
public:
    explicit TMyLogDebug(const QString& fFileName);
    ~TMyLogDebug(); // writes the file
    TMyLogDebug(const TMyLogDebug&) = delete;
    TMyLogDebug& operator=(const TMyLogDebug&) = delete;

    void Add(const QString& fText);
    QStringList Lines() const;
    QString FileName() const { return oFileName; }
    bool WriteFile() const;

private:
    QString oFileName;
    mutable QMutex oLock;
    QStringList oLines;
};

namespace quorvel {
// The process-wide trace, or nullptr before one is installed. The object that
// creates a trace installs it; DebugTrace() is silent without one.
void InstallDebugTrace(TMyLogDebug* fLog);
TMyLogDebug* CurrentDebugTrace();
// Adds a line to the process-wide trace (thread-safe).
void DebugTrace(const QString& fText);
} // namespace quorvel
