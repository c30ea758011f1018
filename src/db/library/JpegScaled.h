#pragma once
// A JPEG picture decoded straight at a reduced size, for the cover keys.
//
// The result is the very picture Qt's own reader gives for the same bytes
// with QImageReader::setScaledSize(CoverSize(its size, fMaxSide)): libjpeg's
// scaling by the smallest M/8 that keeps the picture no smaller than that,
// then Qt's smooth scaling to it. The cover keys are digests of the encoded
// result, so both must agree to the byte. The rows are decoded into the
// picture's own memory in its 32-bit format, without Qt's row-by-row
// conversion from 24 bits.
//
// Only the common case is taken here: three-component (YCbCr or RGB)
// pictures larger than the cover, without comments or colour profiles (Qt
// keeps those with the picture and writes them out again). Anything else, or
// any decoding error, returns false and the caller reads the picture
// through Qt.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace quorvel::covers {

// fSize scaled so that its longer side is fMaxSide (the other side rounded,
// at least 1).
QSize CoverSize(const QSize& fSize, int fMaxSide);

bool DecodeJpegScaled(const QByteArray& fBytes, int fMaxSide, QImage& fImage);

} // namespace quorvel::covers
