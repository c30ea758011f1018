#pragma once
// TPanelSplitter: the browser's row of panels. Each panel but the last (the
// fixed panel, which takes the remaining width) is followed by a splitter
// handle 8 pixels wide: dragging it resizes the panel and, below the panel's
// minimum width, snaps it closed; clicking its centre opens or closes the
// panel (a closed panel reopens at the width it had).
#include <QHash>
#include <QSplitter>

namespace quorvel::browser {

class TPanelSplitter : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kHandleWidth = 8;
    explicit TPanelSplitter(QWidget* fParent = nullptr);

    // The panel left of handle fHandle (the widget before it).
    bool IsOpen(int fPanel) const;
    void SetOpen(int fPanel, bool fOpen);
    void Toggle(int fPanel);
    // Width a closed panel reopens at.
    int RememberedWidth(QWidget* fPanel) const { return oWidths.value(fPanel, 0); }
    void Remember(QWidget* fPanel, int fWidth) { oWidths.insert(fPanel, fWidth); }

protected:
    QSplitterHandle* createHandle() override;

private:
    QHash<QWidget*, int> oWidths;
};

} // namespace quorvel::browser
