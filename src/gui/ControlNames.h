// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QString>

// The controls of a window by the names of its design.
namespace lindrel {

// A control of a window: created in `parent` and named after the window's
// design, the name by which tests find it.
template <typename W, typename Parent> W* created(Parent* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The widget, action or menu named `name` below `root`: how tests and tools
// reach the controls of a window. Aborts when there is none, since a missing
// control is a fault of the program, not of its data.
template <typename T> T* named(const QObject* root, const char* name)
{
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("No control named %s", name);
    return found;
}

} // namespace lindrel
