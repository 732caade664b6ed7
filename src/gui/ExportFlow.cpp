// SPDX-License-Identifier: Apache-2.0
#include "ExportFlow.h"

#include "CoreStrings.h"
#include "DesktopOpen.h"
#include "Dialogs.h"
#include "Job.h"
#include "export/DecodedExport.h"
#include "export/WorkbookExport.h"
#include "text/Error.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace lindrel {

ExportFlow::ExportFlow(Job& job) : job_(job) {}

std::optional<QString> ExportFlow::chooseTarget(QWidget* parent, const QString& dataFile,
                                                const QString& filter, const char* extension)
{
    FileDialogOptions options;
    options.save = true;
    options.filters = {filter};
    options.defaultSuffix = QString::fromLatin1(extension + 1);
    options.fileName = fromPath(proposedExportName(toPath(dataFile), extension));
    return Dialogs::instance().fileDialog(parent, options);
}

void ExportFlow::exportTable(QWidget* parent, ExportFormat format, Records records)
{
    if (job_.running())
        return;
    const std::optional<QString> target =
        format == ExportFormat::Html
            ? chooseTarget(parent, records.dataFile, QStringLiteral("HTML Files (*.htm *.html)"),
                           ".html")
            : chooseTarget(parent, records.dataFile, QStringLiteral("CSV Files (*.csv)"), ".csv");
    if (!target)
        return;
    // A file that cannot be created is told in a plain box, not the error box.
    auto cannotCreate = std::make_shared<std::optional<QString>>();
    auto write = [records = std::move(records), format, path = toPath(*target),
                  cannotCreate](Job::Control&) {
        try {
            if (records.decoder)
                writeDecodedTableToFile(format == ExportFormat::Html ? DecodedFormat::Html
                                                                     : DecodedFormat::Csv,
                                        records.lines, *records.decoder, records.recordType,
                                        records.recordTypeIndex, path);
            else
                exportTableToFile(format, records.lines, records.recordType, path);
        } catch (const Error& e) {
            if (e.kind() != Error::Kind::CannotCreateFile)
                throw;
            *cannotCreate = fromMessage(e.what());
        }
    };
    auto finished = [parent = QPointer<QWidget>(parent), target = *target,
                     cannotCreate](Job::Outcome outcome) {
        if (*cannotCreate)
            Dialogs::instance().information(parent, **cannotCreate);
        else if (outcome == Job::Outcome::Done)
            openOnDesktop(QUrl::fromLocalFile(target));
    };
    job_.start({QString(), QStringLiteral("Exporting"), /*cancellable=*/false}, std::move(write),
               {}, std::move(finished));
}

void ExportFlow::exportWorkbook(QWidget* parent, Records records)
{
    if (job_.running())
        return;
    // The workbook is written as OOXML, so it is named as one.
    const std::optional<QString> target =
        chooseTarget(parent, records.dataFile, QStringLiteral("Excel Workbooks (*.xlsx)"), ".xlsx");
    if (!target)
        return;
    auto write = [records = std::move(records), path = toPath(*target)](Job::Control& job) {
        lindrel::exportWorkbook(records.lines, records.recordType, path, job.asProgress(),
                                records.decoder.get(), records.recordTypeIndex);
    };
    auto finished = [target = *target](Job::Outcome outcome) {
        if (outcome == Job::Outcome::Done)
            openOnDesktop(QUrl::fromLocalFile(target));
    };
    job_.start({QString(), QStringLiteral("Exporting"), /*cancellable=*/false}, std::move(write),
               {}, std::move(finished));
}

} // namespace lindrel
