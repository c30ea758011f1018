// Cover pictures named by a web address, against a server of the test's own
// on 127.0.0.1: a picture served, other schemes refused, a server that never
// answers, a picture over the size cap.
#include "PictureDownload.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using quorvel::library::TPictureDownload;

namespace {

// Answers every request with fBody (Content-Length fLength, or the body's
// size), or never answers when fSilent.
class TServer {
public:
    TServer(QByteArray fBody, bool fSilent = false, qint64 fLength = -1) {
        EXPECT_TRUE(oServer.listen(QHostAddress::LocalHost));
        QObject::connect(&oServer, &QTcpServer::newConnection, [this, fBody, fSilent, fLength] {
            while (QTcpSocket* s = oServer.nextPendingConnection()) {
                ++Requests;
                if (fSilent)
                    continue;
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, fBody, fLength] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(fLength < 0 ? fBody.size() : fLength) + "\r\n\r\n" + fBody);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString Url(const QString& fPath = "/cover.png") const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(oServer.serverPort()).arg(fPath);
    }
    int Requests = 0;

private:
    QTcpServer oServer;
};

QByteArray png(int fSide) {
    QImage img(fSide, fSide, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

QImage fetch(const QString& fUrl, int fTimeoutMs = 5000, qint64 fMax = TPictureDownload::kMaxBytes) {
    TPictureDownload d;
    QSignalSpy done(&d, &TPictureDownload::Finished);
    d.Start(fUrl, fTimeoutMs, fMax);
    EXPECT_TRUE(done.wait(15000)) << fUrl.toStdString();
    return done.isEmpty() ? QImage() : done.first().first().value<QImage>();
}

} // namespace

TEST(PictureDownload, AServedPictureIsShown) {
    TServer server(png(20));
    const QImage img = fetch(server.Url());
    EXPECT_EQ(img.size(), QSize(20, 20));
    EXPECT_TRUE(TPictureDownload::IsWebAddress("HTTP://x/y.jpg"));
    EXPECT_FALSE(TPictureDownload::IsWebAddress("/music/cover.jpg"));
}

TEST(PictureDownload, OtherSchemesCredentialsSilenceAndOversizeGiveNoPicture) {
    TServer server(png(20));
    for (const QString& refused : {QStringLiteral("ftp://127.0.0.1/c.png"), QStringLiteral("file:///etc/passwd"),
                                   QStringLiteral("httpx://127.0.0.1/c.png"),
                                   server.Url().replace("http://", "http://user:secret@")})
        EXPECT_TRUE(fetch(refused).isNull()) << refused.toStdString();
    EXPECT_EQ(server.Requests, 0);

    TServer silent(QByteArray(), true);
    EXPECT_TRUE(fetch(silent.Url(), 300).isNull());
    EXPECT_EQ(silent.Requests, 1);

    TServer big(png(64));
    EXPECT_TRUE(fetch(big.Url(), 5000, 100).isNull());
    // A length announced over the cap is refused before the body comes.
    TServer announced(png(8), false, 50 * 1024 * 1024);
    EXPECT_TRUE(fetch(announced.Url()).isNull());
}
