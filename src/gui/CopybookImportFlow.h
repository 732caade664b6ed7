// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "copybook/CopybookImport.h"

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace lindrel {

// Layouts > Import COBOL Copybook...: asks for a copybook ("*.cpy *.cbl
// *.cob", or any file) and turns it into a layout exactly as lindrel-cli
// copybook does with its defaults: Encoding cp037, RecordFormat F, the file's
// name as the title, no conditions. Nothing when the user cancels. Throws
// Error "Cannot open file <path>" for a file that cannot be read, and
// "<file>:<line>: <reason>" for a copybook that cannot be.
std::optional<CopybookImport> importChosenCopybook(QWidget* parent);

// Shows what the import could not carry over, one note a line, in one
// information box; nothing when there are no notes.
void showImportNotes(QWidget* parent, const std::vector<std::string>& notes);

} // namespace lindrel
