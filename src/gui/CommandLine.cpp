// SPDX-License-Identifier: Apache-2.0
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace lindrel {

namespace {

// Declares the program's options on a Qt command line parser and turns the parsed arguments into
// the layout and data paths to open. describeCommandLine must have set up the parser before
// readStartFiles uses it; both reach the layout option through the one name kept here. A refused
// command line gives nothing, with its reason in `error`, and no path is checked for existence.
const QString kLayoutOption = QStringLiteral("layout");

QString absolute(const QString& path)
{
    // Empty means that no file was given and must stay so. Other paths are resolved against the
    // current folder: a.txt, started in /data, becomes /data/a.txt.
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("View fixed-width data files record by record, field by field.\n"
                       "\n"
                       "Opens DATA, when given, once the window shows, and chooses LAYOUT first\n"
                       "(a layout that is not in the list is added to it for this run). Without\n"
                       "LAYOUT, choose a layout from the list to see the records' fields.\n"
                       "A data file dropped on the window opens as Select TXT File opens it.\n"
                       "\n"
                       "The manual: man lindrel, and Help > Online Manual in the window."));
    parser.addOption({{QStringLiteral("l"), kLayoutOption},
                      QStringLiteral("Choose the layout file LAYOUT (an .ldf file)."),
                      QStringLiteral("LAYOUT")});
    parser.addPositionalArgument(QStringLiteral("DATA"), QStringLiteral("The data file to open."),
                                 QStringLiteral("[DATA]"));
    parser.addHelpOption();
    parser.addVersionOption();
}

std::optional<StartFiles> readStartFiles(QCommandLineParser& parser, const QStringList& arguments,
                                         QString& error)
{
    // parse() reports a failure to the caller, where process() would end the program itself.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    const QStringList data = parser.positionalArguments();
    if (data.size() > 1) {
        error = QStringLiteral("Only one data file can be opened at a time.");
        return std::nullopt;
    }
    const QString layout = parser.value(kLayoutOption);
    // value() is empty both without the option and for "--layout=", so isSet() singles out the
    // second, which is refused.
    if (parser.isSet(kLayoutOption) && layout.isEmpty()) {
        error = QStringLiteral("The layout's path is empty.");
        return std::nullopt;
    }
    // value(0) gives an empty string when there is no DATA, where at(0) would be out of range.
    return StartFiles{absolute(layout), absolute(data.value(0))};
}

} // namespace lindrel
