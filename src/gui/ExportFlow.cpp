// SPDX-License-Identifier: Apache-2.0
#include "ExportFlow.h"

#include "BackgroundRunner.h"
#include "CoreStrings.h"
#include "DesktopOpen.h"
#include "Dialogs.h"
#include "text/Error.h"
#include "text/Refusal.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace lindrel {

// Takes an export from the choice of its target to the opening of the result. exportRecords asks
// for the path first, then hands the runner two closures: one writes the records, the other runs
// at the end and either tells why the file could not be created or opens it on the desktop. They
// share one heap-held message, set by the first and read by the second. A busy runner or a
// cancelled dialog ends the call silently.
ExportFlow::ExportFlow(BackgroundRunner& runner) : runner_(runner) {}

std::optional<QString> ExportFlow::chooseTarget(QWidget* parent, const QString& dataFile,
                                                ExportFormat format)
{
    QString filter;
    const char* extension = nullptr;
    switch (format) {
    case ExportFormat::Html:
        filter = QStringLiteral("HTML Files (*.htm *.html)");
        extension = ".html";
        break;
    case ExportFormat::Csv:
        filter = QStringLiteral("CSV Files (*.csv)");
        extension = ".csv";
        break;
    case ExportFormat::JsonLines:
        filter = QStringLiteral("JSON Lines (*.jsonl)");
        extension = ".jsonl";
        break;
    case ExportFormat::Xlsx:
        // The workbook is written as OOXML, so it is named as one.
        filter = QStringLiteral("Excel Workbooks (*.xlsx)");
        extension = ".xlsx";
        break;
    }
    FileDialogOptions options;
    options.save = true;
    options.filters = {filter};
    // Skips the dot: ".html" gives the suffix "html", while the proposed name below is built with
    // the dot.
    options.defaultSuffix = QString::fromLatin1(extension + 1);
    options.fileName = fromPath(proposedExportName(toPath(dataFile), extension));
    return Dialogs::instance().fileDialog(parent, options);
}

void ExportFlow::exportRecords(QWidget* parent, ExportFormat format, Records records)
{
    if (runner_.running())
        return;
    const std::optional<QString> target = chooseTarget(parent, records.dataFile, format);
    if (!target)
        return;
    // A table file that cannot be created is told in a plain box, not the
    // error box.
    auto cannotCreate = std::make_shared<std::optional<QString>>();
    // The closure owns the records and the path, so nothing in it refers to this call's locals
    // after they are gone.
    auto write = [records = std::move(records), format, path = toPath(*target),
                  cannotCreate](BackgroundRunner::Control& job) {
        const Expected<bool> written = tryExportRecordsToFile(
            format, {records.lines, *records.layout, records.recordType}, path, job.asProgress());
        // Only a file that cannot be created is kept as a message; any other refusal is raised and
        // leaves the job as an error.
        if (!written) {
            if (written.refusal().kind != Error::Kind::CannotCreateFile)
                written.refusal().raise();
            *cannotCreate = fromMessage(written.refusal().message);
        }
    };
    // The QPointer turns null if the parent is destroyed meanwhile, so the box never gets a
    // dangling widget.
    auto finished = [parent = QPointer<QWidget>(parent), target = *target,
                     cannotCreate](BackgroundRunner::Outcome outcome) {
        // Looked at before the outcome, because the write closure returns normally after recording
        // this message.
        if (*cannotCreate)
            Dialogs::instance().information(parent, **cannotCreate);
        else if (outcome == BackgroundRunner::Outcome::Done)
            openOnDesktop(QUrl::fromLocalFile(target));
    };
    runner_.start({QString(), QStringLiteral("Exporting"), /*cancellable=*/false}, std::move(write),
                  {}, std::move(finished));
}

} // namespace lindrel
