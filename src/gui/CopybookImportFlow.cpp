// SPDX-License-Identifier: Apache-2.0
#include "CopybookImportFlow.h"

#include "CoreStrings.h"
#include "Dialogs.h"
#include "os/FileRead.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <QStringList>

namespace lindrel {

// Asks for a copybook through the program's dialogs, reads the whole file and hands its text and
// path to importCopybook; the notes of an import are shown separately, joined into one box.
// Cancelling gives nothing, while a file that cannot be read ends in an exception, so a caller has
// to handle both ways out.
std::optional<CopybookImport> importChosenCopybook(QWidget* parent)
{
    FileDialogOptions options;
    options.title = QStringLiteral("Import COBOL Copybook");
    options.filters = {QStringLiteral("COBOL Copybooks (*.cpy *.cbl *.cob)"),
                       QStringLiteral("All Files (*)")};
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(parent, options);
    if (!chosen)
        return std::nullopt;
    // From here on the path is in the file name encoding, for reading as well as for messages.
    const std::string path = toPath(*chosen);
    std::string text;
    if (!readWholeFile(path, text))
        throw Error(msg::cannotOpenFile(path));
    return importCopybook(text, path);
}

void showImportNotes(QWidget* parent, const std::vector<std::string>& notes)
{
    if (notes.empty())
        return;
    QStringList lines;
    for (const std::string& note : notes)
        lines << fromMessage(note);
    Dialogs::instance().information(parent, lines.join(QLatin1Char('\n')));
}

} // namespace lindrel
