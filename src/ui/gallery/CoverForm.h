#pragma once
// TCoverForm: the small borderless cover window of the titles grid. It
// shows one picture (or the no-cover picture), centred on the desktop, for
// 1.5 seconds; pressing the mouse on it drags it.
#include <QImage>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace quorvel::gallery {

class TCoverForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 1500;

    explicit TCoverForm(QWidget* fParent = nullptr);

    // The trimmed path, when not empty and the file reads as a picture, is
    // shown: true; otherwise the no-cover picture: false.
    bool LoadFromFile(const QString& fPath);
    // A picture's bytes (a cover embedded in a file); false and the no-cover
    // picture when they do not decode.
    bool LoadFromBytes(const QByteArray& fBytes);
    void ShowNoCover();
    bool HasPicture() const { return !oPicture.isNull(); }
    bool ShowsNoCover() const { return oNoCover; }
    bool TimerActive() const { return oTimer.isActive(); }

protected:
    void showEvent(QShowEvent* fEvent) override;
    void hideEvent(QHideEvent* fEvent) override;
    void mousePressEvent(QMouseEvent* fEvent) override;
    void mouseMoveEvent(QMouseEvent* fEvent) override;

private:
    void setPicture(const QImage& fImage, bool fNoCover);
    QLabel* oLabel = nullptr;
    QImage oPicture;
    bool oNoCover = false;
    QTimer oTimer;
    QPoint oDragFrom;
};

} // namespace quorvel::gallery
