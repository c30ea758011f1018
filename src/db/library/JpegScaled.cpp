#include "JpegScaled.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

namespace quorvel::covers {

QSize CoverSize(const QSize& fSize, int fMaxSide) {
    const int w = fSize.width();
    const int h = fSize.height();
    if (w >= h)
        return {fMaxSide, std::max(1, static_cast<int>(std::lround(double(fMaxSide) * h / w)))};
    return {std::max(1, static_cast<int>(std::lround(double(fMaxSide) * w / h))), fMaxSide};
}

namespace {

// libjpeg reports errors through a callback that must not return: it jumps
// back to the step that failed. The steps below hold only plain data, so
// that nothing is left undestroyed by the jump.
struct TJpegError {
    jpeg_error_mgr Mgr; // first: libjpeg sees only this part
    std::jmp_buf Jump;
};

extern "C" void jpegErrorExit(j_common_ptr fInfo) {
    std::longjmp(reinterpret_cast<TJpegError*>(fInfo->err)->Jump, 1);
}

extern "C" void jpegNoMessage(j_common_ptr) {}

struct TDecoder {
    jpeg_decompress_struct Info;
    TJpegError Error;
    bool Created;
};

enum class THeader { Failed, Other, Ready };

// Reads the header and sets the decoding up as Qt's reader does for a scaled
// read (default quality: accurate DCT, smooth upsampling), with rows of
// 32-bit pixels in the order Qt keeps them (blue, green, red, opaque alpha
// in memory on this little-endian machine).
THeader readHeader(TDecoder* d, const unsigned char* fData, unsigned long fSize, int fMaxSide,
                   QSize* fTarget) {
    if (setjmp(d->Error.Jump))
        return THeader::Failed;
    jpeg_create_decompress(&d->Info);
    d->Created = true;
    jpeg_mem_src(&d->Info, fData, fSize);
    // Qt keeps comments and colour profiles with the picture.
    jpeg_save_markers(&d->Info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&d->Info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d->Info, TRUE) != JPEG_HEADER_OK)
        return THeader::Failed;
    if (d->Info.marker_list || d->Info.num_components != 3 ||
        (d->Info.jpeg_color_space != JCS_YCbCr && d->Info.jpeg_color_space != JCS_RGB))
        return THeader::Other;
    const int w = int(d->Info.image_width);
    const int h = int(d->Info.image_height);
    if (w <= 0 || h <= 0 || std::max(w, h) <= fMaxSide)
        return THeader::Other;
    *fTarget = CoverSize(QSize(w, h), fMaxSide);
    const double f = std::min(double(w) / fTarget->width(), double(h) / fTarget->height());
    d->Info.scale_num = unsigned(std::clamp(int(std::ceil(8 / f)), 1, 8));
    d->Info.scale_denom = 8;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    d->Info.out_color_space = JCS_EXT_BGRA;
#else
    d->Info.out_color_space = JCS_EXT_ARGB;
#endif
    jpeg_calc_output_dimensions(&d->Info);
    return d->Info.output_components == 4 ? THeader::Ready : THeader::Other;
}

bool readRows(TDecoder* d, unsigned char* fBits, qsizetype fBytesPerLine) {
    if (setjmp(d->Error.Jump))
        return false;
    jpeg_start_decompress(&d->Info);
    constexpr JDIMENSION kRows = 16;
    JSAMPROW rows[kRows];
    while (d->Info.output_scanline < d->Info.output_height) {
        const JDIMENSION first = d->Info.output_scanline;
        const JDIMENSION n = std::min(kRows, d->Info.output_height - first);
        for (JDIMENSION i = 0; i < n; ++i)
            rows[i] = fBits + qsizetype(first + i) * fBytesPerLine;
        if (jpeg_read_scanlines(&d->Info, rows, n) == 0)
            return false;
    }
    jpeg_finish_decompress(&d->Info);
    return true;
}

} // namespace

bool DecodeJpegScaled(const QByteArray& fBytes, int fMaxSide, QImage& fImage) {
    if (fBytes.isEmpty() || fMaxSide <= 0)
        return false;
    TDecoder d;
    std::memset(&d, 0, sizeof d);
    d.Info.err = jpeg_std_error(&d.Error.Mgr);
    d.Error.Mgr.error_exit = jpegErrorExit;
    d.Error.Mgr.output_message = jpegNoMessage;
    QSize target;
    bool ok = readHeader(&d, reinterpret_cast<const unsigned char*>(fBytes.constData()),
                         static_cast<unsigned long>(fBytes.size()), fMaxSide, &target) == THeader::Ready;
    QImage image;
    if (ok) {
        image = QImage(int(d.Info.output_width), int(d.Info.output_height), QImage::Format_RGB32);
        ok = !image.isNull() && readRows(&d, image.bits(), image.bytesPerLine());
    }
    if (ok) {
        // The resolution the picture declares, as Qt's reader keeps it.
        if (d.Info.density_unit == 1) {
            image.setDotsPerMeterX(int(100. * d.Info.X_density / 2.54));
            image.setDotsPerMeterY(int(100. * d.Info.Y_density / 2.54));
        } else if (d.Info.density_unit == 2) {
            image.setDotsPerMeterX(int(100. * d.Info.X_density));
            image.setDotsPerMeterY(int(100. * d.Info.Y_density));
        }
    }
    if (d.Created)
        jpeg_destroy_decompress(&d.Info);
    if (!ok)
        return false;
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    fImage = image;
    return !fImage.isNull();
}

} // namespace quorvel::covers
