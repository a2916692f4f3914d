// Shared main of the test executables: a QCoreApplication (or QApplication for window
// tests, chosen by the executable) must exist before Qt's SQL and event code runs.
#include <QCoreApplication>
#include <gtest/gtest.h>


int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

