#include "Application.h"

#include "AboutDialog.h"
#include "Dialogs.h"
#include "LayoutEditor.h"
#include "MainWindow.h"
#include "QtText.h"

#include <QApplication>
#include <QIcon>

#include <exception>

namespace lindrel {

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lindrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lindrel"));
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
