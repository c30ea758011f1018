#include "shell/ProgramStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComplex>

#include <algorithm>

namespace quorvel::ui {

namespace {

// Device lines per band: below the height from which the painter shares a
// fill out.
constexpr int kBandLines = 80;

class TProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl fControl, const QStyleOptionComplex* fOption, QPainter* fPainter,
                            const QWidget* fWidget) const override {
        if (fControl != CC_ScrollBar || !fPainter || fOption->rect.height() <= kBandLines / 2) {
            QProxyStyle::drawComplexControl(fControl, fOption, fPainter, fWidget);
            return;
        }
        // Each band is painted into an image of its own (the style may set
        // clips of its own, which would undo a clip set here) and copied.
        const QRect r = fOption->rect;
        const qreal ratio = fPainter->device() ? fPainter->device()->devicePixelRatioF() : 1.0;
        const int step = std::max(1, int(kBandLines / ratio)); // in device lines
        for (int y = r.top(); y <= r.bottom(); y += step) {
            const int lines = std::min(step, r.bottom() - y + 1);
            QImage band(QSize(r.width(), lines) * ratio, QImage::Format_ARGB32_Premultiplied);
            band.setDevicePixelRatio(ratio);
            band.fill(Qt::transparent);
            {
                QPainter bandPainter(&band);
                bandPainter.setRenderHints(fPainter->renderHints());
                bandPainter.translate(-r.left(), -y);
                QProxyStyle::drawComplexControl(fControl, fOption, &bandPainter, fWidget);
            }
            fPainter->drawImage(QPoint(r.left(), y), band);
        }
    }
};

} // namespace

void SetProgramStyle(QStyle* fBase) {
    if (!fBase) {
        const QStyle* now = QApplication::style();
        if (dynamic_cast<const TProgramStyle*>(now))
            return;
        fBase = QStyleFactory::create(now ? now->name() : QStringLiteral("Fusion"));
        if (!fBase)
            return;
    }
    QApplication::setStyle(new TProgramStyle(fBase));
}

} // namespace quorvel::ui
