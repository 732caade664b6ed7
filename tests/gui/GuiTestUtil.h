// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ControlNames.h"
#include "MainWindow.h"

#include <QComboBox>
#include <QProcess>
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

// The cells of a workbook's first sheet, read back by openpyxl:
// "A1='text'" a line for every cell that holds a value.
inline QString workbookCells(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "for row in ws.iter_rows():\n"
                                 "    for c in row:\n"
                                 "        if c.value is not None:\n"
                                 "            print(c.coordinate + '=' + repr(c.value))"),
                  path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("(unreadable)");
    return QString::fromUtf8(python.readAllStandardOutput());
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
