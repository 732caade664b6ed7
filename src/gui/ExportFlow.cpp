// SPDX-License-Identifier: Apache-2.0
#include "ExportFlow.h"

#include "BusyState.h"
#include "Dialogs.h"
#include "Handlers.h"
#include "QtText.h"
#include "ShellOpen.h"
#include "text/Messages.h"

#include <QUrl>

namespace lindrel {

QString chooseExportTarget(QWidget* parent, const QString& dataFile, const QString& filter,
                           const char* extension)
{
    FileDialogOptions options;
    options.save = true;
    options.filters = {filter};
    options.defaultSuffix = QString::fromLatin1(extension + 1);
    options.fileName = fromPath(proposedExportName(toPath(dataFile), extension));
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(parent, options);
    if (!chosen)
        throw SilentAbort{};
    return *chosen;
}

void exportTableFile(QWidget* parent, ExportFormat format, const LineView& lines,
                     const RecordType& recordType, const QString& dataFile)
{
    const bool html = format == ExportFormat::Html;
    const QString target =
        html ? chooseExportTarget(parent, dataFile, QStringLiteral("HTML Files (*.htm *.html)"),
                                  ".html")
             : chooseExportTarget(parent, dataFile, QStringLiteral("CSV Files (*.csv)"), ".csv");
    std::optional<QString> error;
    {
        BusyState busy;
        error = errorOf([&] { exportTableToFile(format, lines, recordType, toPath(target)); });
    }
    if (error) {
        if (*error == fromBytes(html ? msg::kErrorCreatingHtml : msg::kErrorCreatingCsv))
            Dialogs::instance().information(parent, *error);
        else
            showError(parent, *error);
        throw SilentAbort{};
    }
    shellOpen(QUrl::fromLocalFile(target));
}

} // namespace lindrel
