#pragma once
// The control strip above the queue: elapsed time, the progress slider
// (pressing it holds the display, moving it shows the time sought, releasing
// it seeks), the total time and the two-line summary of the playing track.
#include <QWidget>

class QLabel;
class QSlider;
class TPlayerController;

class TPlayerControlFrame : public QWidget {
    Q_OBJECT
public:
    TPlayerControlFrame(TPlayerController& fController, QWidget* fParent = nullptr);

    // The summary's HTML; the label is touched only when it differs.
    void SetSummary(const QString& fHtml);
    QString Summary() const;
    QString Elapsed() const;
    QString Total() const;
    QSlider* Slider() const { return oSlider; }
    // False while the user holds the slider.
    bool Following() const { return oFollowing; }
    void SetFontSize(int fPoints);

private:
    void showPosition(qint64 fElapsedMs, qint64 fTotalMs);
    void onPressed();
    void onMoved(int fValue);
    void onReleased();

    TPlayerController& oController;
    QLabel* oElapsed = nullptr;
    QLabel* oTotal = nullptr;
    QLabel* oSummary = nullptr;
    QSlider* oSlider = nullptr;
    QString oSummaryHtml;
    bool oFollowing = true;
};
