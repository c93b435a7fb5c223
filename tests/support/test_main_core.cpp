#include <QGuiApplication>

#include <gtest/gtest.h>

// The main of the test programs that link the core alone: no widget can be reached from them.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
