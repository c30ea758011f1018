/*
 * Shows one picture at a time in a frameless tool window that a single-shot timer hides again.
 * ShowCoverOf numbers each request and has the picture read and shrunk through RunOffThread; the
 * answer goes through setPicture and then show(), where showEvent centres the window and starts
 * the timer. LoadFromFile and ShowNoCover only set the picture and leave showing the window to the
 * caller. hideEvent drops the picture, so each showing starts empty unless one is set first.
 */
#include "gallery/CoverForm.h"

#include "gallery/OffThread.h"

#include "DBCovers.h"
#include "TrackReader.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel::gallery {

namespace {
// Never null: without a readable file a grey square stands in, so showEvent can count on having
// something to draw.
QImage noCoverPicture() {
    QImage image(TDBCovers::NoCoverFileName());
    if (image.isNull()) {
        image = QImage(128, 128, QImage::Format_RGB32);
        image.fill(QColor(90, 90, 90));
    }
    return image;
}
} // namespace

QImage ReadCoverPicture(const QString& fPictureFile, const QString& fAudioFile) {
    const QString picture = fPictureFile.trimmed();
    if (!picture.isEmpty() && QFileInfo(picture).isFile()) {
        const QImage image(picture);
        // A file that exists but does not decode falls through to the embedded picture.
        if (!image.isNull())
            return image;
    }
    const QString audio = fAudioFile.trimmed();
    if (audio.isEmpty() || !QFileInfo(audio).isFile())
        return {};
    const QByteArray embedded = ReadEmbeddedPicture(audio);
    return embedded.isEmpty() ? QImage() : QImage::fromData(embedded);
}

TCoverForm::TCoverForm(QWidget* fParent) : QWidget(fParent, Qt::Tool | Qt::FramelessWindowHint) {
    resize(157, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    oLabel = new QLabel(this);
    oLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(oLabel);
    oTimer.setSingleShot(true);
    oTimer.setInterval(kDisplayMs);
    connect(&oTimer, &QTimer::timeout, this, &QWidget::hide);
    oReader = ReadCoverPicture;
}

quint64 TCoverForm::ShowCoverOf(const QString& fPictureFile, const QString& fAudioFile) {
    const quint64 request = ++oLatest;
    // The reader and the size are copied here because the job must not touch the window's members
    // from another thread.
    const TReader reader = oReader;
    const QSize fit = size();
    RunOffThread(
        this,
        [reader, fPictureFile, fAudioFile, fit] {
            QImage image = reader(fPictureFile, fAudioFile);
            // A large scan is brought to the window's size here, not on the window thread.
            if (image.width() > fit.width() || image.height() > fit.height())
                image = image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            return image;
        },
        [this, request](QImage fImage) {
            // With requests 1 and 2 under way oLatest is 2, so the answer to 1 is dropped whenever
            // it comes.
            if (request != oLatest)
                return; // a newer request is on its way
            // Set before CoverArrived, so a slot that asks Loading() gets false.
            oAnswered = request;
            if (fImage.isNull())
                ShowNoCover();
            else
                setPicture(fImage, false);
            show();
            raise();
            oTimer.start(); // shown afresh also when it was still up
            emit CoverArrived(request);
        });
    return request;
}

void TCoverForm::setPicture(const QImage& fImage, bool fNoCover) {
    oPicture = fImage;
    oNoCover = fNoCover;
    // Small pictures are enlarged too: at 157 x 150 a square cover of any size is drawn 150 x 150.
    oLabel->setPixmap(QPixmap::fromImage(fImage.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TCoverForm::LoadFromFile(const QString& fPath) {
    const QString path = fPath.trimmed();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        const QImage image(path);
        if (!image.isNull()) {
            setPicture(image, false);
            return true;
        }
    }
    ShowNoCover();
    return false;
}

void TCoverForm::ShowNoCover() {
    setPicture(noCoverPicture(), true);
}

void TCoverForm::showEvent(QShowEvent* fEvent) {
    if (oPicture.isNull())
        ShowNoCover();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    oTimer.start();
    QWidget::showEvent(fEvent);
}

void TCoverForm::hideEvent(QHideEvent* fEvent) {
    oTimer.stop();
    oPicture = QImage();
    oNoCover = false;
    oLabel->clear();
    QWidget::hideEvent(fEvent);
}

void TCoverForm::mousePressEvent(QMouseEvent* fEvent) {
    // The offset of the cursor within the window: pressed at (510, 420) on a window at (500, 400)
    // it is (10, 20), and a move to (530, 420) puts the window at (520, 400).
    if (fEvent->button() == Qt::LeftButton)
        oDragFrom = fEvent->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(fEvent);
}

void TCoverForm::mouseMoveEvent(QMouseEvent* fEvent) {
    if (fEvent->buttons() & Qt::LeftButton)
        move(fEvent->globalPosition().toPoint() - oDragFrom);
    QWidget::mouseMoveEvent(fEvent);
}

} // namespace quorvel::gallery
