#pragma once
// Internal: a statement's input message in the statement's own format, filled
// straight from the values bound. Describing the values anew for each
// execution (a metadata builder, a call through the client library for each
// attribute of each parameter) costs more than the engine's insert of a small
// row; the statement's own format needs no description at all.
#include "DBDriver.h"

#include <firebird/Interface.h>

#include <vector>

namespace quorvel::db::fb {

class TInputMessage {
public:
    TInputMessage() = default;
    TInputMessage(const TInputMessage&) = delete;
    TInputMessage& operator=(const TInputMessage&) = delete;
    ~TInputMessage();
    // fUnicode: the connection's character set is UTF8 (text goes as UTF-8).
    void Describe(Firebird::IMessageMetadata* fMeta, bool fUnicode);
    // False when a value does not fit its parameter as the statement
    // describes it (another kind, longer text, a number out of range, a
    // blob): the caller then describes the values itself and lets the engine
    // convert them, or report what does not fit.
    bool Fill(const std::vector<TBoundValue>& fParams);
    const unsigned char* Data() const { return oBuffer.data(); }
    // The format Data() is in: the statement's own, every parameter made
    // nullable (the engine describes parameters of columns that allow NULL
    // as not nullable all the same).
    Firebird::IMessageMetadata* Format() const { return oFormat; }

private:
    struct TParam {
        unsigned Type = 0;
        unsigned Length = 0;
        int Scale = 0;
        unsigned Charset = 0;
        unsigned Offset = 0;
        unsigned NullOffset = 0;
    };
    bool fill(const TParam& fParam, const QVariant& fValue);
    std::vector<TParam> oParams;
    std::vector<unsigned char> oBuffer;
    bool oUnicode = true;
    Firebird::IMessageMetadata* oFormat = nullptr; // owned
};

} // namespace quorvel::db::fb
