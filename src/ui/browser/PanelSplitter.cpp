#include "browser/PanelSplitter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace quorvel::browser {

namespace {

// A handle that tells a click from a drag: a click toggles the panel on its left.
class TClickHandle : public QSplitterHandle {
public:
    TClickHandle(Qt::Orientation fOrientation, TPanelSplitter* fParent)
        : QSplitterHandle(fOrientation, fParent), oSplitter(fParent) {}

protected:
    void mousePressEvent(QMouseEvent* fEvent) override {
        oPress = fEvent->globalPosition().toPoint();
        oMoved = false;
        QSplitterHandle::mousePressEvent(fEvent);
    }
    void mouseMoveEvent(QMouseEvent* fEvent) override {
        if ((fEvent->globalPosition().toPoint() - oPress).manhattanLength() >= QApplication::startDragDistance())
            oMoved = true;
        if (oMoved)
            QSplitterHandle::mouseMoveEvent(fEvent);
    }
    void mouseReleaseEvent(QMouseEvent* fEvent) override {
        QSplitterHandle::mouseReleaseEvent(fEvent);
        if (fEvent->button() != Qt::LeftButton || oMoved)
            return;
        // Handle i sits before widget i: the panel on its left is i - 1.
        const int i = oSplitter->indexOf(this);
        for (int p = i - 1; p >= 0; --p)
            if (!oSplitter->widget(p)->isHidden()) {
                oSplitter->Toggle(p);
                break;
            }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window).darker(108));
        // A grip in the centre, where a click opens or closes the panel.
        const int cx = width() / 2;
        const int cy = height() / 2;
        p.setPen(palette().color(QPalette::Mid));
        for (int k = -2; k <= 2; ++k)
            p.drawPoint(cx, cy + k * 4);
    }

private:
    TPanelSplitter* oSplitter;
    QPoint oPress;
    bool oMoved = false;
};

} // namespace

TPanelSplitter::TPanelSplitter(QWidget* fParent) : QSplitter(Qt::Horizontal, fParent) {
    setHandleWidth(kHandleWidth);
    setChildrenCollapsible(true);
    setOpaqueResize(true);
}

QSplitterHandle* TPanelSplitter::createHandle() {
    return new TClickHandle(orientation(), this);
}

bool TPanelSplitter::IsOpen(int fPanel) const {
    const QList<int> s = sizes();
    return fPanel >= 0 && fPanel < s.size() && s.at(fPanel) > 0;
}

void TPanelSplitter::SetOpen(int fPanel, bool fOpen) {
    QList<int> s = sizes();
    if (fPanel < 0 || fPanel >= s.size() || IsOpen(fPanel) == fOpen)
        return;
    QWidget* panel = widget(fPanel);
    // The last shown widget (the fixed panel) gives and takes the width.
    int last = s.size() - 1;
    while (last > 0 && widget(last)->isHidden())
        --last;
    if (last == fPanel)
        return;
    if (fOpen) {
        int w = RememberedWidth(panel);
        if (w <= 0)
            w = std::max(panel->minimumWidth(), 100);
        w = std::min(w, std::max(0, s.at(last) - 40));
        s[fPanel] = w;
        s[last] -= w;
    } else {
        Remember(panel, s.at(fPanel));
        s[last] += s.at(fPanel);
        s[fPanel] = 0;
    }
    setSizes(s);
}

void TPanelSplitter::Toggle(int fPanel) {
    SetOpen(fPanel, !IsOpen(fPanel));
}

} // namespace quorvel::browser
