// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QUrl>

namespace lindrel {

// The program's web site: the host of the online manual, shown and opened by
// the About box's link.
inline constexpr const char* kWebAddress = "https://lindrel.example";

// The online manual's address: the manual's base address ("/v3/" on the web
// site), the language and the manual's page.
QString onlineManualAddress();

// The manual that Help > Online Manual opens: the installed manual
// beside the program (share/doc/lindrel/manual/index.html above
// libexec/lindrel/), or the build tree's copy (above bin/), looked for from
// `programFolder`; the online manual when neither exists.
QUrl manualUrl(const QString& programFolder);

} // namespace lindrel
