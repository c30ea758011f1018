// The desktop media controls on a private session bus started by the test:
// a D-Bus client drives the queue and sees its properties change.
#include "FakeEngine.h"
#include "PlayerController.h"
#include "mpris/MprisService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

// Declared outside the unnamed namespace, so that it refers to the function defined elsewhere in
// the test program.
bool MakeSilentWav(const QString& fFile, double fSeconds);

namespace {

// Collects PropertiesChanged signals.
class TPropertiesSpy : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> Changes;
public slots:
    // Keeps only the changed values; the interface name and the list of invalidated properties are
    // ignored.
    void changed(const QString&, const QVariantMap& fChanged, const QStringList&) { Changes << fChanged; }
};

// Service and client use two separate connections to a private bus, both on the test's thread.
// Replies and signals therefore arrive only while the event loop runs, which is why the tests wait
// with qWaitFor.
class MprisTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without forking, the daemon stays a child process that TearDown can kill. It prints its
        // address on standard output, where it is read below.
        oDaemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(oDaemon.waitForStarted(5000));
        // Waits for a whole line, since a partly read address would be useless.
        ASSERT_TRUE(QTest::qWaitFor([&] { return oDaemon.canReadLine(); }, 5000));
        oAddress = QString::fromUtf8(oDaemon.readLine()).trimmed();
        auto e = std::make_unique<TFakeEngine>();
        // The controller takes over ownership two steps below; this plain pointer is kept only to
        // look at what was played.
        oEngine = e.get();
        oCtl.SetEngine(std::move(e));
        TTrackArray a = NewTrackArray(2);
        const char* titles[] = {"Kyrie", "Gloria"};
        for (int i = 0; i < 2; ++i) {
            a[size_t(i)]->FilePath = QStringLiteral("/music/%1.flac").arg(titles[i]);
            a[size_t(i)]->Title = QString::fromLatin1(titles[i]);
            a[size_t(i)]->Composer = QStringLiteral("Mozart");
            a[size_t(i)]->Album = QStringLiteral("Requiem");
            // Durations are fractions of a day: 90 seconds divided by 86400. The metadata test
            // expects the same length as 90000000 microseconds.
            a[size_t(i)]->Duration = 90 / 86400.0;
        }
        oCtl.AddTracksEnd(a);
    }
    void TearDown() override {
        // Qt keeps connections by name for the whole process. Left open, they would be handed to
        // the next test under the same names, still tied to this test's daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-client"));
        oDaemon.kill();
        oDaemon.waitForFinished(3000);
    }
    QDBusConnection Bus(const char* fName) {
        return QDBusConnection::connectToBus(oAddress, QString::fromLatin1(fName));
    }
    // A call answered while the event loop runs (the service lives on this thread).
    QDBusMessage Call(QDBusConnection& fBus, const QString& fInterface, const QString& fMethod,
                      const QVariantList& fArgs = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(TMprisService::kServiceName),
                                                        QString::fromLatin1(TMprisService::kObjectPath),
                                                        fInterface, fMethod);
        m.setArguments(fArgs);
        QDBusPendingCall pending = fBus.asyncCall(m);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000)) << fMethod.toStdString();
        return pending.reply();
    }
    QVariant Property(QDBusConnection& fBus, const char* fName) {
        const QDBusMessage r =
            Call(fBus, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(fName)});
        // The D-Bus "Get" call returns its value wrapped in a variant, which is taken off here.
        return r.arguments().value(0).value<QDBusVariant>().variant();
    }
    static QVariantMap AsMap(const QVariant& fValue) {
        // A nested map can arrive as raw D-Bus data that must be decoded first. Anything else goes
        // through toMap(), which gives an empty map for a missing value.
        if (fValue.canConvert<QDBusArgument>())
            return qdbus_cast<QVariantMap>(fValue.value<QDBusArgument>());
        return fValue.toMap();
    }

    QProcess oDaemon;
    QString oAddress;
    TPlayerController oCtl;
    TFakeEngine* oEngine = nullptr;
};

const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

TEST_F(MprisTest, AClientPlaysPausesSkipsAndReadsTheMetadata) {
    // Local to the test, so it is destroyed before the controller it refers to, which belongs to
    // the fixture.
    TMprisService service(oCtl);
    ASSERT_TRUE(service.Register(Bus("mpris-service")));
    QDBusConnection client = Bus("mpris-client");
    TPropertiesSpy spy;
    // Connected before the first command, so that the change to "Playing" is not missed.
    ASSERT_TRUE(client.connect(
        QString::fromLatin1(TMprisService::kServiceName), QString::fromLatin1(TMprisService::kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), &spy,
        SLOT(changed(QString, QVariantMap, QStringList))));

    EXPECT_EQ(Property(client, "PlaybackStatus").toString(), QStringLiteral("Stopped"));
    Call(client, kPlayer, QStringLiteral("Play"));
    EXPECT_EQ(oCtl.State(), bspPlaying);
    EXPECT_EQ(Property(client, "PlaybackStatus").toString(), QStringLiteral("Playing"));
    QVariantMap meta = AsMap(Property(client, "Metadata"));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Kyrie"));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:composer")).toStringList(), QStringList{"Mozart"});
    EXPECT_EQ(meta.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Requiem"));
    EXPECT_EQ(meta.value(QStringLiteral("mpris:length")).toLongLong(), 90000000LL);

    Call(client, kPlayer, QStringLiteral("Pause"));
    EXPECT_EQ(oCtl.State(), bspPaused);
    Call(client, kPlayer, QStringLiteral("PlayPause"));
    EXPECT_EQ(oCtl.State(), bspPlaying);
    Call(client, kPlayer, QStringLiteral("Next"));
    // Gloria is the second of the two tracks, so "Next" from Kyrie must reach it.
    EXPECT_EQ(oEngine->Played.last(), QStringLiteral("/music/Gloria.flac"));

    // The client has seen the status and the new track.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Signals come in after the call has returned, hence the wait. Changes without
            // metadata give an empty map and are passed over.
            for (const QVariantMap& c : spy.Changes)
                if (AsMap(c.value(QStringLiteral("Metadata"))).value(QStringLiteral("xesam:title")) ==
                    QStringLiteral("Gloria"))
                    return true;
            return false;
        },
        5000));
    QStringList statuses;
    for (const QVariantMap& c : spy.Changes)
        if (c.contains(QStringLiteral("PlaybackStatus")))
            statuses << c.value(QStringLiteral("PlaybackStatus")).toString();
    // Only the first three are compared, because skipping to the next track may report a status
    // again.
    EXPECT_EQ(statuses.mid(0, 3), (QStringList{"Playing", "Paused", "Playing"}));
}

TEST_F(MprisTest, LoopShuffleAndVolumeAreReadAndWritten) {
    TMprisService service(oCtl);
    ASSERT_TRUE(service.Register(Bus("mpris-service")));
    QDBusConnection client = Bus("mpris-client");
    // The standard "Set" call takes the interface, the property name and the value, which has to
    // be wrapped in a variant.
    const auto set = [&](const char* fName, const QVariant& fValue) {
        Call(client, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
             {kPlayer, QString::fromLatin1(fName), QVariant::fromValue(QDBusVariant(fValue))});
    };
    set("LoopStatus", QStringLiteral("Track"));
    EXPECT_EQ(oCtl.LoopMode(), eloopOne);
    EXPECT_EQ(Property(client, "LoopStatus").toString(), QStringLiteral("Track"));
    set("Shuffle", true);
    EXPECT_TRUE(Property(client, "Shuffle").toBool());
    set("Shuffle", false);
    // Turning shuffle off must bring back the index by position, that is, the order of the queue.
    EXPECT_EQ(oCtl.Player().IndexName(), QStringLiteral("NDXIposition"));
    set("Volume", 0.25);
    // The scales differ: 0.25 on the bus is 50 in the controller, which fits a square law (0.5
    // times 0.5). Reading it back must give 0.25 again.
    EXPECT_EQ(oCtl.Volume(), 50);
    EXPECT_DOUBLE_EQ(Property(client, "Volume").toDouble(), 0.25);
}

TEST_F(MprisTest, OpenUriAddsAFileAndPlaysIt) {
    TMprisService service(oCtl);
    ASSERT_TRUE(service.Register(Bus("mpris-service")));
    QDBusConnection client = Bus("mpris-client");
    QTemporaryDir dir;
    // The blank in the name checks that the address is turned back into the exact path.
    const QString file = dir.filePath(QStringLiteral("Agnus Dei.wav"));
    ASSERT_TRUE(MakeSilentWav(file, 0.2));
    Call(client, kPlayer, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(file).toString()});
    // The two tracks from the fixture plus the opened file.
    EXPECT_EQ(oCtl.Player().Table().Count(), 3);
    EXPECT_EQ(oEngine->Played.last(), file);
    // Anything but a local file is refused.
    Call(client, kPlayer, QStringLiteral("OpenUri"), {QStringLiteral("http://example.org/a.flac")});
    EXPECT_EQ(oCtl.Player().Table().Count(), 3);
}

TEST(MprisWithoutBus, RegisteringWithoutABusChangesNothing) {
    TPlayerController ctl;
    TMprisService service(ctl);
    // Qt gives an unconnected object for an unknown name, so Register has to notice this and
    // return false.
    EXPECT_FALSE(service.Register(QDBusConnection(QStringLiteral("no-such-bus"))));
    EXPECT_FALSE(service.IsRegistered());
}

} // namespace

#include "MprisTest.moc"
