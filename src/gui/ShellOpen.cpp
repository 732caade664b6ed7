#include "ShellOpen.h"

#include <QDesktopServices>

namespace lindrel {
namespace {
std::function<void(const QUrl&)> g_handler;
}

void shellOpen(const QUrl& url)
{
    if (g_handler)
        g_handler(url);
    else
        QDesktopServices::openUrl(url);
}

void setShellOpenHandler(std::function<void(const QUrl&)> handler)
{
    g_handler = std::move(handler);
}

} // namespace lindrel
