#include "shell/ProgramStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComplex>

#include <algorithm>
#include <deque>
#include <utility>

namespace quorvel::ui {

namespace {

// Device lines per band: below the height from which the painter shares a
// fill out.
constexpr int kBandLines = 80;

// Scroll bars painted lately, kept as pictures.
constexpr size_t kKeptBars = 16;

// What a scroll bar's picture depends on.
struct TBarLook {
    QSize Size;
    qreal Ratio = 1;
    int State = 0, Direction = 0, Orientation = 0, SubControls = 0, Active = 0, Hints = 0;
    qint64 Palette = 0;
    int Minimum = 0, Maximum = 0, Position = 0, Value = 0, Page = 0, Single = 0;
    bool UpsideDown = false;
    bool operator==(const TBarLook&) const = default;
};

class TProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl fControl, const QStyleOptionComplex* fOption, QPainter* fPainter,
                            const QWidget* fWidget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(fOption);
        if (fControl != CC_ScrollBar || !fPainter || !bar || fOption->rect.isEmpty()) {
            QProxyStyle::drawComplexControl(fControl, fOption, fPainter, fWidget);
            return;
        }
        // A scroll bar painted again as it was is kept as a picture for the
        // paints that follow (a grid's bars are painted again with every
        // change of its rows, mostly unchanged; the long lines of a wide one
        // are otherwise shared out to the painter's threads each time). A
        // bar seen once (one that scrolls) is painted as it comes.
        const qreal ratio = fPainter->device() ? fPainter->device()->devicePixelRatioF() : 1.0;
        const TBarLook look{fOption->rect.size(),  ratio,
                            int(fOption->state),   int(fOption->direction),
                            int(bar->orientation), int(bar->subControls),
                            int(bar->activeSubControls), int(fPainter->renderHints()),
                            fOption->palette.cacheKey(),
                            bar->minimum,          bar->maximum,
                            bar->sliderPosition,   bar->sliderValue,
                            bar->pageStep,         bar->singleStep,
                            bar->upsideDown};
        auto kept = std::find_if(oKept.begin(), oKept.end(), [&](const auto& fKept) { return fKept.first == look; });
        if (kept == oKept.end()) {
            oKept.emplace_front(look, QImage());
            if (oKept.size() > kKeptBars)
                oKept.pop_back();
            paintBar(fOption, fPainter, ratio, fPainter->renderHints(), fWidget);
            return;
        }
        // The bar found goes first: a scrolling bar's many looks push out
        // those seen least lately.
        if (kept != oKept.begin()) {
            auto found = std::move(*kept);
            oKept.erase(kept);
            oKept.push_front(std::move(found));
            kept = oKept.begin();
        }
        if (kept->second.isNull()) {
            kept->second = QImage(fOption->rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            kept->second.setDevicePixelRatio(ratio);
            kept->second.fill(Qt::transparent);
            QPainter picture(&kept->second);
            picture.translate(-fOption->rect.topLeft());
            paintBar(fOption, &picture, ratio, fPainter->renderHints(), fWidget);
        }
        fPainter->drawImage(fOption->rect.topLeft(), kept->second);
    }

private:
    // The bar as the chosen style paints it; a tall one in bands, each
    // painted into an image of its own (the style may set clips of its own,
    // which would undo a clip set here): each fill is done at once here.
    void paintBar(const QStyleOptionComplex* fOption, QPainter* fPainter, qreal fRatio,
                  QPainter::RenderHints fHints, const QWidget* fWidget) const {
        const QRect r = fOption->rect;
        if (r.height() <= kBandLines / 2) {
            QProxyStyle::drawComplexControl(CC_ScrollBar, fOption, fPainter, fWidget);
            return;
        }
        const int step = std::max(1, int(kBandLines / fRatio)); // in device lines
        for (int y = r.top(); y <= r.bottom(); y += step) {
            const int lines = std::min(step, r.bottom() - y + 1);
            QImage band(QSize(r.width(), lines) * fRatio, QImage::Format_ARGB32_Premultiplied);
            band.setDevicePixelRatio(fRatio);
            band.fill(Qt::transparent);
            {
                QPainter bandPainter(&band);
                bandPainter.setRenderHints(fHints);
                bandPainter.translate(-r.left(), -y);
                QProxyStyle::drawComplexControl(CC_ScrollBar, fOption, &bandPainter, fWidget);
            }
            fPainter->drawImage(QPoint(r.left(), y), band);
        }
    }

    mutable std::deque<std::pair<TBarLook, QImage>> oKept;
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
