// SPDX-License-Identifier: Apache-2.0
#include "ShellOpen.h"

#include <QDesktopServices>

namespace lindrel {
namespace {
// Opens URLs through a handler when one is set, otherwise through the desktop.
std::function<void(const QUrl&)> openHandler;
}

void shellOpen(const QUrl& url)
{
    if (openHandler)
        openHandler(url);
    else
        QDesktopServices::openUrl(url);
}

// An empty handler brings the desktop back.
void setShellOpenHandler(std::function<void(const QUrl&)> handler)
{
    openHandler = std::move(handler);
}

} // namespace lindrel
