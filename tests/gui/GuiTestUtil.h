// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ControlNames.h"
#include "MainWindow.h"

#include <QComboBox>
#include <QString>
#include <QtTest>

#include <string>

// Small helpers of the window tests.
namespace lindrel::test {

// A test's path or text as the window holds it.
inline QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Chooses an item of a list as a user does: the choice, then its signal.
inline void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Shows a main window and waits for its first activation to list the layouts.
inline void showWindow(QWidget* window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(named<QComboBox>(window, "ComboBox1")->count() > 0);
}

// Waits for the window's running load, filter or check to end.
inline void settle(const MainWindow* window)
{
    QVERIFY(QTest::qWaitFor([window] { return !window->jobRunning(); }));
}

} // namespace lindrel::test
