#pragma once
// TPictureDownload: a cover picture named by a web address, fetched for the
// tag editors. Only http and https; no cookies, no credentials; a time limit
// and a size cap; the picture decoded under the image reader's allocation limit. Anything
// else, or a failed download, gives a null picture.
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel::library {

class TPictureDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    explicit TPictureDownload(QObject* fParent = nullptr);
    ~TPictureDownload() override;

    // The path begins with the four letters of the web protocol's name (any case).
    static bool IsWebAddress(const QString& fPath);

    // Starts the download; Finished follows (at once for an address refused).
    void Start(const QString& fAddress, int fTimeoutMs = kTimeoutMs, qint64 fMaxBytes = kMaxBytes);

signals:
    void Finished(const QImage& fPicture);

private:
    void finish(const QImage& fPicture);
    std::unique_ptr<QNetworkAccessManager> oNet;
    QNetworkReply* oReply = nullptr;
    qint64 oMaxBytes = kMaxBytes;
    bool oDone = false;
};

} // namespace quorvel::library
