// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace lindrel {

// The files that the command line asks the window to open once it shows,
// as absolute paths; either may be empty.
struct StartFiles {
    QString layoutPath;
    QString dataPath;
};

// Sets up `parser` with the program's options and arguments:
//   lindrel [--layout LAYOUT] [DATA], with --help and --version.
void describeCommandLine(QCommandLineParser& parser);

// Reads `arguments` (the program's name first, Qt's own options already
// taken out) with a parser that describeCommandLine set up. Answers the files
// to open, or nothing with the reason in `error`. Relative paths are taken
// from the current folder. Does not act on --help or --version.
std::optional<StartFiles> readStartFiles(QCommandLineParser& parser, const QStringList& arguments,
                                         QString& error);

} // namespace lindrel
