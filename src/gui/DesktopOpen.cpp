// SPDX-License-Identifier: Apache-2.0
#include "DesktopOpen.h"

#include <QDesktopServices>

namespace lindrel {
namespace {
// One handler serves the whole program; while it is empty, openOnDesktop passes addresses to Qt's
// desktop services.
std::function<void(const QUrl&)> openHandler;
}

void openOnDesktop(const QUrl& url)
{
    if (openHandler)
        openHandler(url);
    else
        QDesktopServices::openUrl(url);
}

void setDesktopOpenHandler(std::function<void(const QUrl&)> handler)
{
    openHandler = std::move(handler);
}

} // namespace lindrel
