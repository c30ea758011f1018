#pragma once
// TCoverForm: the small borderless cover window of the titles grid. It
// shows one picture (or the no-cover picture), centred on the desktop, for
// 1.5 seconds; pressing the mouse on it drags it. A title's cover is read
// and decoded on a pool thread; the window shows it when it comes.
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel::gallery {

// The cover of a title: the picture file when it reads as a picture,
// otherwise the picture embedded in the audio file; a null image when
// neither gives one. Safe on any thread.
QImage ReadCoverPicture(const QString& fPictureFile, const QString& fAudioFile);

class TCoverForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 1500;

    // Reads a title's cover (picture file, audio file); runs on a pool thread.
    using TReader = std::function<QImage(const QString&, const QString&)>;

    explicit TCoverForm(QWidget* fParent = nullptr);

    // "View cover": the title's cover read off the window thread; the window
    // shows it (or the no-cover picture) when it arrives. A newer request
    // drops the answer of an older one. Returns the request's number.
    quint64 ShowCoverOf(const QString& fPictureFile, const QString& fAudioFile);
    // A request not answered yet.
    bool Loading() const { return oAnswered != oLatest; }
    // Who reads covers (tests); default ReadCoverPicture.
    void SetReader(TReader fReader) { oReader = std::move(fReader); }

    // The trimmed path, when not empty and the file reads as a picture, is
    // shown: true; otherwise the no-cover picture: false.
    bool LoadFromFile(const QString& fPath);
    void ShowNoCover();
    bool HasPicture() const { return !oPicture.isNull(); }
    bool ShowsNoCover() const { return oNoCover; }
    bool TimerActive() const { return oTimer.isActive(); }

signals:
    // The picture of request fRequest is shown.
    void CoverArrived(quint64 fRequest);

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
    TReader oReader;
    quint64 oLatest = 0, oAnswered = 0;
};

} // namespace quorvel::gallery
