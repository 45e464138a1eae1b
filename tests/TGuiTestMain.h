#pragma once

#include "app/TApplication.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

/// A test main with the application object of the viewer, so that errors
/// leaving event handlers reach the application-wide handler as they do there.
#define KALKULA_GUI_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char* argv[])                                                                                  \
    {                                                                                                                  \
        TApplication app(argc, argv);                                                                                  \
        /* What a window remembers goes to a folder of the test's own. */                                            \
        QTemporaryDir settings;                                                                                        \
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
