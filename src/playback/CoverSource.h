#pragma once
// What the playing queue needs from the cover store: a title's stored
// picture by its cover key ("N/A" is the default picture).
#include <QByteArray>
#include <QString>

class ICoverSource {
public:
    virtual ~ICoverSource() = default;
    virtual bool Connected() const = 0;
    // The stored picture for a cover key, empty when none.
    virtual QByteArray PictureForMD5(const QString& fMD5) = 0;
};
