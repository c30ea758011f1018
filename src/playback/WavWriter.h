#pragma once
// Writes PCM to a WAV file, keeping the header's sizes current after every
// write so the file is readable while it grows. 24-bit samples carried in
// S32 are written packed as 24-bit PCM.
#include "AudioFormat.h"

#include <QFile>
#include <QString>

class TWavWriter {
public:
    bool Open(const QString& fFileName, const TAudioFormat& fFormat);
    bool IsOpen() const { return oFile.isOpen(); }
    const TAudioFormat& Format() const { return oFmt; }
    void Write(const uint8_t* fData, int fFrames);
    void Close();

private:
    void writeHeader();
    QFile oFile;
    TAudioFormat oFmt;
    quint32 oDataBytes = 0;
};
