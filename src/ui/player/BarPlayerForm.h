#pragma once
// The mini player shown while the main window is minimised: a borderless,
// always-on-top window of 167 x 167 pixels with the playing track's cover, a
// scrolling text line and the buttons stop, previous, pause, play, next and
// back. It is dragged by pressing anywhere in it.
#include <QPoint>
#include <QStyle>
#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

class TBarPlayerForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 167;
    static constexpr int kRotateMs = 100;

    explicit TBarPlayerForm(QWidget* fParent = nullptr);

    // Shows the window 5 pixels from the left edge of the screen and 45
    // pixels above its bottom.
    void ShowAtCorner();
    // The track text T is shown as T + ">"; the same T again changes nothing
    // (the rotation goes on).
    void SetTrackText(const QString& fText);
    void SetCover(const QPixmap& fPicture);
    QString Text() const { return oShown; }
    bool Scrolling() const { return oRotate.isActive(); }

    QToolButton* StopButton() const { return oStop; }
    QToolButton* PreviousButton() const { return oPrevious; }
    QToolButton* PauseButton() const { return oPause; }
    QToolButton* PlayButton() const { return oPlay; }
    QToolButton* NextButton() const { return oNext; }
    QToolButton* BackButton() const { return oBack; }

public slots:
    void SetStopped();
    void SetPlaying();
    void SetPaused();
    // Moves the first character of the text to its end.
    void Rotate();

signals:
    void StopClicked();
    void PreviousClicked();
    void PauseClicked();
    void PlayClicked();
    void NextClicked();
    // Hidden; the main window comes back.
    void BackClicked();

protected:
    void changeEvent(QEvent* fEvent) override;
    void mousePressEvent(QMouseEvent* fEvent) override;
    void mouseMoveEvent(QMouseEvent* fEvent) override;
    bool eventFilter(QObject* fWatched, QEvent* fEvent) override;

private:
    void Retranslate();
    QToolButton* button(QStyle::StandardPixmap fIcon, const char* fName);
    void setButtons(bool fStop, bool fPause, bool fPlay, bool fSkip);

    QLabel* oCover = nullptr;
    QLabel* oLine = nullptr;
    QToolButton *oStop = nullptr, *oPrevious = nullptr, *oPause = nullptr, *oPlay = nullptr, *oNext = nullptr,
                *oBack = nullptr;
    QTimer oRotate;
    QString oReceived; // last track text received
    QString oShown;
    QPoint oDragOffset;
};
