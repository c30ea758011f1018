// Start-up and shutdown of the main window against real embedded libraries.
#include "../app/TestEnv.h"

#include "AppContext.h"
#include "AppFolders.h"
#include "DBObjectRoot.h"
#include "LibraryDataModule.h"
#include "LibraryWorker.h"
#include "ResultSetModel.h"
#include "MainQuorvelPlayForm.h"
#include "Settings.h"
#include "SiblingChannel.h"
#include "Startup.h"
#include "TemplateLibrary.h"
#include "UserMessages.h"
#include "XMLClassic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
// A file that cannot be opened gives an empty text.
QString readAll(const QString& f) {
    QFile file(f);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}
void writeAll(const QString& f, const QByteArray& data) {
    // The folder may not exist, since SetUp empties the home and not every test prepares a first
    // start.
    QDir().mkpath(QFileInfo(f).absolutePath());
    QFile file(f);
    file.open(QIODevice::WriteOnly);
    file.write(data);
}

using quorvel::context::TAppContext;

// The window's connection is made on the library worker: waits for its report.
bool connectionReported(TMainQuorvelPlayForm& fWindow) {
    // False stands both for a report without a connection and for no report within 15 s.
    QSignalSpy reported(&fWindow, &TMainQuorvelPlayForm::ConnectionReported);
    if (!reported.wait(15000))
        return false;
    return reported.last().first().toBool();
}

// The embedded engine keeps the Firebird root of the first connection for the
// life of the process: one home for every test, emptied between tests.
TTestHome* gHome = nullptr;

// Works in the one shared home and removes what the previous test left, so each test decides for
// itself whether settings and libraries exist.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"data", "Music", "Other"})
            QDir(gHome->Path() + QLatin1Char('/') + QLatin1String(sub)).removeRecursively();
        // The handler is global and holds a pointer to this fixture, which lives for one test
        // only; TearDown therefore has to take it out again.
        quorvel::SetMessageHandler([this](quorvel::TMessageKind, const QString& fText) {
            messages << fText;
            return false;
        });
        settingsFile = quorvel::SettingsFileName(QString::fromLatin1(quorvel::kAppName));
        defaultLib = quorvel::MusicFolder() + QStringLiteral("QUORVELMIXED.FDB");
    }
    void TearDown() override { quorvel::SetMessageHandler(nullptr); }

    // Initialised when the fixture is built, so main must have set gHome by then.
    TTestHome& home = *gHome;
    QStringList messages;
    QString settingsFile;
    QString defaultLib;
};
} // namespace

TEST_F(Startup, FirstStartInstallsSettingsAndAnEmptyLibraryThenConnects) {
    quorvel::PrepareFirstStart();
    ASSERT_TRUE(QFile::exists(settingsFile));
    ASSERT_TRUE(QFile::exists(defaultLib)) << messages.join(QLatin1Char('\n')).toStdString();
    {
        // The inner block ends the window and its context before the settings file is read below.
        TAppContext ctx(TAppContext::TKind::Player);
        TMainQuorvelPlayForm w(ctx);
        EXPECT_TRUE(connectionReported(w));
        EXPECT_EQ(w.StatusText(0), defaultLib + QStringLiteral(": Connected"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("QuorvelPlayLite"));
        // The window is shown so that close() is the ordinary closing of a visible window, which
        // stores the settings.
        w.show();
        w.close();
    }
    // Closing wrote the settings: the library just used is remembered.
    TQuorvelSettingsPlayer s(QString::fromLatin1(quorvel::kAppName));
    ASSERT_TRUE(s.ReadXml());
    EXPECT_EQ(s.LastLib, defaultLib);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Startup, EmptyOrForeignSettingsStartNotConnectedAndAreNotDamaged) {
    // The default library exists, so a start without a connection is due to the settings and not
    // to a missing file. The third case even names this library but gives no user.
    ASSERT_TRUE(quorvel::CreateLibraryFromTemplate(defaultLib));
    struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("<?xml version=\"1.0\"?><config><theme>dark</theme></config>")},
        {"no user", QByteArray("<root><database><filename>") + defaultLib.toUtf8() + "</filename></database></root>"},
    };
    // Each round overwrites the settings file, starts and closes a window, then looks at what
    // closing has left in the file.
    for (const Case& c : cases) {
        writeAll(settingsFile, c.content);
        {
            TAppContext ctx(TAppContext::TKind::Player);
            TMainQuorvelPlayForm w(ctx);
            EXPECT_FALSE(connectionReported(w)) << c.name;
            EXPECT_EQ(w.StatusText(0), QStringLiteral(" No libraries connected")) << c.name;
            EXPECT_FALSE(w.ConnectedGuard());
            w.show();
            w.close();
        }
        const QString after = readAll(settingsFile);
        // An empty file must stay empty, and one with content must keep its own text: the theme in
        // the foreign case, the library path in the one without a user.
        if (c.content.isEmpty())
            EXPECT_TRUE(after.isEmpty()) << c.name;
        else
            EXPECT_TRUE(after.contains(QStringLiteral("dark")) || after.contains(defaultLib)) << c.name;
    }
}

TEST_F(Startup, MissingLibraryFallsBackToTheDefault) {
    ASSERT_TRUE(quorvel::CreateLibraryFromTemplate(defaultLib));
    // Unlike the cases above, these settings are complete and only the library file is missing.
    // That leads to the default library instead of a start without a connection.
    writeAll(settingsFile, "<root><database><filename>/nowhere/gone.fdb</filename><user>SYSDBA</user></database></root>");
    TDM dm;
    EXPECT_TRUE(dm.DBobj()->GetConnected());
    EXPECT_EQ(dm.DBobj()->DBFileName, defaultLib);
}

TEST_F(Startup, SiblingMessages) {
    quorvel::PrepareFirstStart();
    // Lies in one of the folders that SetUp removes, so the copy from the template always starts
    // afresh.
    const QString other = QDir(home.Path()).filePath(QStringLiteral("Other/QuorvelOther.fdb"));
    ASSERT_TRUE(quorvel::CreateLibraryFromTemplate(other));
    TAppContext ctx(TAppContext::TKind::Player);
    TMainQuorvelPlayForm w(ctx);
    ASSERT_TRUE(connectionReported(w));
    w.show();
    // The library data is listed after the connection has been reported, so this wait keeps the
    // first listing apart from those that the messages below cause.
    QSignalSpy loaded(&w, &TMainQuorvelPlayForm::LibraryDataLoaded);
    ASSERT_TRUE(loaded.wait(15000));

    w.HandleSiblingMessage(QStringLiteral("Disconnect"));
    // Disconnecting is reported through the same signal as connecting, with false as its argument;
    // the next two checks confirm the state itself.
    EXPECT_FALSE(connectionReported(w));
    EXPECT_FALSE(w.Library().IsConnected());
    EXPECT_EQ(w.StatusText(0), QStringLiteral(" No libraries connected"));

    // Connected again, the library data is listed again.
    loaded.clear();
    w.HandleSiblingMessage(QStringLiteral("ReConnect"));
    EXPECT_TRUE(connectionReported(w));
    EXPECT_TRUE(loaded.wait(15000));

    // A count taken here turns "reload only" into a number: one more load while the library file
    // stays the same.
    const int loads = w.LibraryLoads();
    w.HandleSiblingMessage(defaultLib.toLower()); // same library, other letter case: reload only
    EXPECT_EQ(w.LibraryLoads(), loads + 1);
    EXPECT_EQ(w.Library().LibraryFile(), defaultLib);

    w.HandleSiblingMessage(QStringLiteral("/no/such/library.fdb")); // ignored
    EXPECT_EQ(w.Library().LibraryFile(), defaultLib);

    // Through the local socket, as another program sends it.
    // The sender waits for the answer, so it runs on a thread of its own.
    std::atomic<int> answered{-1};
    // The starting value -1 means no answer yet, 0 a failed send and 1 a delivered one. Meanwhile
    // the wait below keeps this thread's event loop running, without which the window could not
    // answer.
    std::thread sender([&] { answered = TSiblingServer::Send(other) ? 1 : 0; });
    QTRY_COMPARE_WITH_TIMEOUT(answered.load(), 1, 5000);
    // The thread uses local variables by reference, so it has to end before they do.
    sender.join();
    // The answer confirms that the message was received; the switch to the other library may
    // finish later and is waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(w.Library().LibraryFile(), other, 15000);
    EXPECT_TRUE(w.Library().IsConnected());
    QTRY_COMPARE_WITH_TIMEOUT(w.StatusText(0), other + QStringLiteral(": Connected"), 5000);
}

TEST_F(Startup, DatabaseEventsReachTheWindow) {
    quorvel::PrepareFirstStart();
    TAppContext ctx(TAppContext::TKind::Player);
    TMainQuorvelPlayForm w(ctx);
    ASSERT_TRUE(connectionReported(w));
    // Both spies are set before the events are posted, so neither can be missed.
    QSignalSpy stop(&w, &TMainQuorvelPlayForm::StopRequested);
    QSignalSpy play(&w, &TMainQuorvelPlayForm::PlayRequested);
    // Another connection posts the events, as a sibling program does.
    TDM other;
    ASSERT_TRUE(other.DBobj()->GetConnected());
    other.DBobj()->GenerateEvent(QStringLiteral("STOP"));
    other.DBobj()->GenerateEvent(QStringLiteral("PLAY"));
    // wait() sees only signals that arrive while it runs. The count covers a STOP that came in
    // before it.
    EXPECT_TRUE(stop.wait(5000) || stop.count() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(play.count(), 1, 5000);
}

TEST_F(Startup, BoundsAreStoredAtCloseAndMaximisedIsAllZero) {
    quorvel::PrepareFirstStart();
    {
        TAppContext ctx(TAppContext::TKind::Player);
        TMainQuorvelPlayForm w(ctx);
        // Freshly installed settings hold four zeros, which stand for a maximised window and not
        // for one without size.
        w.RestoreBounds(); // all zero: maximised
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        w.show();
        w.close();
    }
    TQuorvelSettingsPlayer s(QString::fromLatin1(quorvel::kAppName));
    ASSERT_TRUE(s.ReadXml());
    EXPECT_EQ(s.UsrH + s.UsrW + s.usrL + s.UsrT, 0);
    // The file's text is checked as well as the fields, because missing values could also be read
    // as zeros.
    EXPECT_TRUE(readAll(settingsFile).contains(QStringLiteral("<scr>0;0;0;0</scr>")));

    // Any real size now has to bring back a normal window with these bounds.
    s.UsrH = 500;
    s.UsrW = 700;
    s.usrL = 30;
    s.UsrT = 40;
    ASSERT_TRUE(s.WriteXML());
    {
        TAppContext ctx(TAppContext::TKind::Player);
        TMainQuorvelPlayForm w(ctx);
        w.RestoreBounds();
        EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
        w.show();
        EXPECT_EQ(w.width(), 700);
        w.close();
    }
    TQuorvelSettingsPlayer r(QString::fromLatin1(quorvel::kAppName));
    ASSERT_TRUE(r.ReadXml());
    // Closing stored the bounds again, so 700 and 500 have made the whole way from file to window
    // and back.
    EXPECT_EQ(r.UsrW, 700);
    EXPECT_EQ(r.UsrH, 500);
}

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform when it is built; a value set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TTestHome home;
    // Every fixture dereferences this pointer, so it is set before the tests run. The home belongs
    // to main and outlives them all.
    gHome = &home;
    return RUN_ALL_TESTS();
}
