/*
 * Shows an exception to the user as an error message, with fixed wording for std::bad_alloc in
 * place of what().
 */
#include "platform/Handlers.h"

#include "app/QtText.h"
#include "platform/Dialogs.h"

namespace lindrel {

void showHandlerError(QWidget* parent, const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        showError(parent, QStringLiteral("Out of memory"));
        return;
    }
    showError(parent, fromMessage(error.what()));
}

} // namespace lindrel
