#pragma once
// Base of the audio output engines: decoder library check, last error text
// and code, and the error display shared with the converter.
#include <QString>

#include <functional>

class TBassDevice {
public:
    // Error codes kept in LastErrorCode (the numbering of the stream error table).
    enum : int {
        errOk = 0,
        errMemory = 1,
        errFileOpen = 2,
        errDriver = 3,
        errHandle = 5,
        errFormat = 6,
        errPosition = 7,
        errInit = 8,
        errNotPlaying = 24,
        errIllegalRate = 25,
        errFileForm = 41,
        errCodec = 44,
        errEnded = 45,
        errUnknown = -1
    };

    // Checks the decoding libraries. When they are not those the program was
    // built with, the error is reported and the device stays unusable
    // (LibrariesUsable false): every operation of an engine fails with bspError.
    explicit TBassDevice(void* fHandle = nullptr);
    virtual ~TBassDevice() = default;
    TBassDevice(const TBassDevice&) = delete;
    TBassDevice& operator=(const TBassDevice&) = delete;

    virtual bool InitBass() { return true; }

    void* Handle() const { return oHandle; }
    bool LibrariesUsable() const { return oLibrariesUsable; }
    QString ErrorString() const { return ErrMsg; }
    int LastErrorCode() const { return oErrorCode; }
    void SetLastError(int fCode) { oErrorCode = fCode; }

    // Where the device's error texts go; without a receiver they are shown as
    // the program's error messages.
    using TErrorReport = std::function<void(const QString& fText)>;
    void SetErrorReport(TErrorReport fReport) { oReport = std::move(fReport); }

    // Shows ErrMsg and the last error code as an error message.
    void ShowError();
    // Turns the last error code into its text, keeps it in ErrMsg and shows it.
    void ShowStreamError();
    static QString StreamErrorText(int fCode);
    // True when the decoding libraries loaded at run time are those the
    // program was built with.
    static bool LibraryVersionMatches();

protected:
    // A device made as if the libraries matched or not (fLibrariesMatch).
    TBassDevice(void* fHandle, bool fLibrariesMatch);
    // Hands an error text to the receiver, or shows it.
    void Report(const QString& fText);

    bool oWasInitialized = false;
    QString ErrMsg;
    void* oHandle = nullptr;
    unsigned Frequency = 44100;
    int oErrorCode = errOk;

private:
    bool oLibrariesUsable = true;
    TErrorReport oReport;
};
