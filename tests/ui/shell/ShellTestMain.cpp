// The main window's tests share one private home (the embedded engine keeps
// the Firebird root of its first connection for the life of the process).
#include "LibTestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORVEL_AUDIO_OUTPUT", "null");
    libtest::Home(); // HOME and the XDG folders, before the application reads them
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
