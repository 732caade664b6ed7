// SPDX-License-Identifier: Apache-2.0
#include "LayoutFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lindrel {

// Gives the path of the user's own layout folder and tells whether a folder can take layouts;
// mkpath() also makes missing parents and accepts an existing folder.
QString userLayoutFolderPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/lindrel/layouts/");
    QDir().mkpath(folder);
    return folder;
}

bool canSaveLayoutsIn(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace lindrel
