// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace lindrel {

// The folder of the user's own layouts, with a trailing "/": the generic data
// location of QStandardPaths ($XDG_DATA_HOME, by default ~/.local/share)
// followed by lindrel/layouts, the folder that lindrel-cli lists after the
// program's. It is made when it does not exist.
QString userLayoutFolderPath();

// True when layouts can be saved in `folder`: it is a folder that can be
// written.
bool canSaveLayoutsIn(const QString& folder);

} // namespace lindrel
