// SPDX-License-Identifier: Apache-2.0
#include "FileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace lindrel {
namespace {

// The one local file that a drag carries, or an empty path.
QString draggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls()[0].isLocalFile())
        return QString();
    return data->urls()[0].toLocalFile();
}

} // namespace

// The filter is a child of `target`, so the two are destroyed together and it needs no owner of
// its own.
FileDrop::FileDrop(QWidget* target, std::function<bool()> accepting)
    : QObject(target), accepting_(std::move(accepting))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter) {
        auto* e = static_cast<QDragEnterEvent*>(event);
        if (!draggedFile(e->mimeData()).isEmpty() && accepting_())
            e->acceptProposedAction();
        // A refused drag is consumed too, so that the target's own handler cannot accept it.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(event);
        const QString path = draggedFile(e->mimeData());
        // `accepting_` is asked again here, because its answer may have changed since the drag
        // entered.
        if (path.isEmpty() || !accepting_())
            return true;
        e->acceptProposedAction();
        // The zero timer fires from the event loop, after this handler has returned; with `this`
        // as its context, it is dropped if the filter goes first.
        QTimer::singleShot(0, this, [this, path] { emit dropped(path); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lindrel
