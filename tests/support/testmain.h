#pragma once

#include "common/german.h"

#include <QApplication>
#include <QTest>

// The main of a widget test: a QApplication set up in German as the programs do it.
#define ZELVIN_WIDGET_TEST_MAIN(TestClass)                                                                             \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        zelvin::installGerman(app);                                                                                    \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
