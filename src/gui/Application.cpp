#include "Application.h"

#include "AboutDialog.h"
#include "Dialogs.h"
#include "LayoutEditor.h"
#include "MainWindow.h"
#include "QtText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <exception>

namespace lindrel {

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lindrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lindrel"));
    QApplication::setApplicationVersion(QStringLiteral(LINDREL_VERSION));
    // --help and --version print and end the program; an unknown option ends
    // it with status 1. Qt's own options are taken by QApplication above.
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("View fixed-width data files record by record, field by field.\n"
                       "The manual: man lindrel, and Help > Online Manual in the window."));
    options.addHelpOption();
    options.addVersionOption();
    options.process(app);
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
