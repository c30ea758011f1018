/*
 * Fetches a picture over HTTP or HTTPS without blocking and hands it over through Finished. Start
 * checks the address, sends the request and connects the reply's handlers. A handler that sees too
 * much data aborts the reply, which leads to the finished handler, so success and failure both end
 * in finish.
 */
#include "PictureDownload.h"

#include <QAuthenticator>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace quorvel::library {

TPictureDownload::TPictureDownload(QObject* fParent) : QObject(fParent) {}

TPictureDownload::~TPictureDownload() {
    if (oReply) {
        // Disconnected first, because abort emits finished and would run a handler of an object
        // being destroyed.
        oReply->disconnect(this);
        oReply->abort();
    }
}

bool TPictureDownload::IsWebAddress(const QString& fPath) {
    return fPath.trimmed().startsWith(QLatin1String("http"), Qt::CaseInsensitive);
}

void TPictureDownload::finish(const QImage& fPicture) {
    // Lets Finished be emitted once per Start.
    if (oDone)
        return;
    oDone = true;
    if (oReply) {
        oReply->disconnect(this);
        // finish can run inside one of the reply's own signals, so the reply is deleted later.
        // oReply is cleared before the emit, which lets a receiver call Start again.
        oReply->deleteLater();
        oReply = nullptr;
    }
    emit Finished(fPicture);
}

void TPictureDownload::Start(const QString& fAddress, int fTimeoutMs, qint64 fMaxBytes) {
    oDone = false;
    oMaxBytes = fMaxBytes;
    const QUrl url(fAddress.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        !url.userInfo().isEmpty() || url.host().isEmpty()) {
        // Queued, so that a refused address is also reported after Start has returned.
        QMetaObject::invokeMethod(this, [this] { finish(QImage()); }, Qt::QueuedConnection);
        return;
    }
    if (!oNet) {
        oNet = std::make_unique<QNetworkAccessManager>();
        oNet->setCookieJar(nullptr);
        // A redirect from https to http is not followed.
        oNet->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        // Credentials are never given.
        connect(oNet.get(), &QNetworkAccessManager::authenticationRequired, this,
                [](QNetworkReply* fReply, QAuthenticator*) { fReply->abort(); });
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(fTimeoutMs);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setMaximumRedirectsAllowed(3);
    oReply = oNet->get(request);
    // The whole download within the time limit, not only each wait for data.
    QTimer::singleShot(fTimeoutMs, oReply, [reply = oReply] { reply->abort(); });
    // Stops an oversized picture before its body arrives when the server declares a length; the
    // count of received bytes below covers a missing or false one.
    connect(oReply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = oReply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > oMaxBytes) {
            oReply->abort();
        }
    });
    connect(oReply, &QNetworkReply::downloadProgress, this, [this](qint64 fReceived, qint64) {
        if (fReceived > oMaxBytes)
            oReply->abort();
    });
    connect(oReply, &QNetworkReply::finished, this, [this] {
        if (oReply->error() != QNetworkReply::NoError) {
            finish(QImage());
            return;
        }
        // One byte beyond the limit tells "full" from "too big": with a limit of 16777216, that
        // many bytes pass and 16777217 do not.
        const QByteArray bytes = oReply->read(oMaxBytes + 1);
        if (bytes.size() > oMaxBytes) {
            finish(QImage());
            return;
        }
        // Decoded under the image reader's allocation limit.
        QImage img;
        // Data that cannot be decoded leaves the image null, like a failed download.
        img.loadFromData(bytes);
        finish(img);
    });
}

} // namespace quorvel::library
