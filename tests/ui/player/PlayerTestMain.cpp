// The player's window tests run in a private home (settings, last-play file,
// cache folder) with a widget application and the null audio output.
#include "LibTestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    libtest::Home();
    qputenv("QUORVEL_AUDIO_OUTPUT", "null");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
