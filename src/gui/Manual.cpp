// SPDX-License-Identifier: Apache-2.0
#include "Manual.h"

#include <QDir>
#include <QFileInfo>

namespace lindrel {

// Picks the page that help opens: a manual on disk when one is found, otherwise the web address
// put together here.
QString onlineManualAddress()
{
    const QString base = QString::fromLatin1(kWebAddress) + QStringLiteral("/v3/");
    return base + QStringLiteral("eng") + QStringLiteral("/lindrel/help.php");
}

QUrl manualUrl(const QString& programFolder)
{
    const QDir dir(programFolder);
    for (const char* relative :
         {"../../share/doc/lindrel/manual/index.html", "../share/doc/lindrel/manual/index.html"}) {
        const QFileInfo page(dir.filePath(QString::fromLatin1(relative)));
        // isFile() turns away missing paths and folders, so canonicalFilePath() has an existing
        // page to resolve.
        if (page.isFile())
            return QUrl::fromLocalFile(page.canonicalFilePath());
    }
    return QUrl(onlineManualAddress());
}

} // namespace lindrel
