#include "Application.h"

#include "AboutDialog.h"
#include "Dialogs.h"
#include "LayoutEditor.h"
#include "MainWindow.h"
#include "QtText.h"

#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QIcon>

#include <exception>

namespace lindrel {

namespace {

// --help and --version print and end the program; an unknown option ends it
// with status 1. Qt's own options (-platform, -style) are taken by
// QApplication before.
void processOptions(const QCoreApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Lindrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LINDREL_VERSION));
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("View fixed-width data files record by record, field by field.\n"
                       "The manual: man lindrel, and Help > Online Manual in the window."));
    options.addHelpOption();
    options.addVersionOption();
    options.process(app);
}

// True when the arguments ask only for a text that needs no display.
bool asksForText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-h" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version")
            return true;
    }
    return false;
}

} // namespace

int runApplication(int argc, char** argv)
{
    if (asksForText(argc, argv)) {
        QCoreApplication text(argc, argv);
        processOptions(text);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lindrel"));
    processOptions(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("lindrel"));
    // The desktop's installed icon, or the program's own copy of it.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("lindrel"), QIcon(QStringLiteral(":/lindrel.png"))));
    try {
        MainWindow form1;
        LayoutEditor form3(&form1);
        AboutDialog form4(&form1);
        form1.setLayoutEditor(&form3);
        form1.setAboutDialog(&form4);
        form1.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        showError(nullptr, fromMessage(e.what()));
    } catch (...) {
        showError(nullptr, QString());
    }
    return 1;
}

} // namespace lindrel
