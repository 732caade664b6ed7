// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QUrl>

#include <functional>

namespace lindrel {

// Hands a web address or a file to the desktop, which opens it with the
// program the user has for it. Nothing is reported: whether it opened is the
// desktop's business. Never a command line.
void openOnDesktop(const QUrl& url);

// Replaces the desktop for tests; an empty function restores it.
void setDesktopOpenHandler(std::function<void(const QUrl&)> handler);

} // namespace lindrel
