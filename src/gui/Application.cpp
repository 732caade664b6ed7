// SPDX-License-Identifier: Apache-2.0
#include "Application.h"

#include "AboutDialog.h"
#include "CommandLine.h"
#include "CoreStrings.h"
#include "Dialogs.h"
#include "LayoutEditor.h"
#include "MainWindow.h"
#include "Version.h"

#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace lindrel {

namespace {

// The files the command line names. --help and --version print on standard
// output and end the program; a usage error prints the reason and the usage
// on standard error and ends it with status 1. Qt's own options (-platform,
// -style) are taken by QApplication before.
StartFiles processCommandLine(const QCoreApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Lindrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LINDREL_VERSION));
    QCommandLineParser parser;
    describeCommandLine(parser);
    QString error;
    const std::optional<StartFiles> files = readStartFiles(parser, app.arguments(), error);
    if (!files) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(parser.helpText()));
        std::exit(1);
    }
    // The parser's own handling prints these texts (--help-all with Qt's
    // options) and ends the program.
    for (const char* text : {"help", "help-all", "version"}) {
        if (parser.isSet(QString::fromLatin1(text)))
            parser.process(app);
    }
    return *files;
}

// True when the arguments ask only for a text that needs no display.
bool asksForText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-h" || a == "-?" || a == "--help" || a == "--help-all" || a == "-v" ||
            a == "--version")
            return true;
    }
    return false;
}

} // namespace

int runApplication(int argc, char** argv)
{
    if (asksForText(argc, argv)) {
        QCoreApplication text(argc, argv);
        processCommandLine(text);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lindrel"));
    const StartFiles start = processCommandLine(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("lindrel"));
    // The desktop's installed icon, or the program's own copy of it.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("lindrel"), QIcon(QStringLiteral(":/lindrel.png"))));
    try {
        MainWindow mainWindow;
        LayoutEditor layoutEditor(&mainWindow);
        AboutDialog aboutDialog(&mainWindow);
        mainWindow.setLayoutEditor(&layoutEditor);
        mainWindow.setAboutDialog(&aboutDialog);
        mainWindow.openAtStart(start.layoutPath, start.dataPath);
        mainWindow.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        showError(nullptr, fromMessage(e.what()));
    } catch (...) {
        showError(nullptr, QString());
    }
    return 1;
}

} // namespace lindrel
