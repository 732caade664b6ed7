/*
 * Starts the Qt application, connects the main window with its layout editor and about box, and
 * runs the event loop. An exception that gets this far ends in an error box and exit status 1.
 */
#include "app/Application.h"

#include "about/AboutBox.h"
#include "app/MainWindow.h"
#include "app/QtText.h"
#include "editor/LayoutEditor.h"
#include "platform/Dialogs.h"

#include <QApplication>

#include <exception>

namespace lindrel {

int runApplication(int argc, char** argv)
{
    // Stands outside the try block so that it still exists when a handler shows its error box.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lindrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lindrel"));
    try {
        MainWindow form1;
        LayoutEditor form3(&form1);
        AboutBox form4(&form1);
        form1.setLayoutEditor(&form3);
        form1.setAboutBox(&form4);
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
