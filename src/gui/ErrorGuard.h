// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <new>
#include <optional>

class QWidget;

namespace lindrel {

// The text an error shows to the user.
QString errorMessage(const std::exception& error);

// Shows the error that ended a handler in the standard error box.
void showHandlerError(QWidget* parent, const std::exception& error);

// Runs work that reports its own errors: answers the message of the error
// that ended it, or nothing when it succeeded.
template <typename F> std::optional<QString> errorOf(F&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        return errorMessage(e);
    }
    return std::nullopt;
}

// Runs a handler: an error that ends it is shown in the standard error box,
// and no exception leaves it into Qt. A handler that refuses or is cancelled
// simply returns.
template <typename F> void guarded(QWidget* parent, F&& handler) noexcept
{
    try {
        try {
            handler();
        } catch (const std::exception& e) {
            showHandlerError(parent, e);
        }
    } catch (...) {
        // Showing the error failed too (memory exhausted, say): nothing more
        // can be done for this handler; the program goes on.
    }
}

// Connects a signal to a handler method of `owner`, entered through the
// guard.
template <typename Owner, typename Sender, typename Signal>
void connectHandler(Sender* sender, Signal signal, Owner* owner, void (Owner::*handler)())
{
    QObject::connect(sender, signal, owner, [owner, handler] {
        guarded(owner, [owner, handler] { (owner->*handler)(); });
    });
}

} // namespace lindrel
