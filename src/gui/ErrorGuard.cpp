// SPDX-License-Identifier: Apache-2.0
#include "ErrorGuard.h"

#include "CoreStrings.h"
#include "Dialogs.h"

namespace lindrel {

// Turns exceptions into the user's text and shows them; bad_alloc is recognised by type, since the
// wording of its what() varies between standard libraries.
QString errorMessage(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("Out of memory");
    return fromMessage(error.what());
}

void showHandlerError(QWidget* parent, const std::exception& error)
{
    showError(parent, errorMessage(error));
}

} // namespace lindrel
