// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace lindrel {

// The busy state of a long operation: the hourglass and, when given, a
// caption for the window. Both return when it ends, on every way out. The
// waiting window messages run once so that they are painted; user input is
// held back, so that no handler runs inside another.
class BusyState {
  public:
    explicit BusyState(QWidget* window = nullptr, const QString& caption = QString())
        : window_(caption.isEmpty() ? nullptr : window)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (window_) {
            oldCaption_ = window_->windowTitle();
            window_->setWindowTitle(caption);
        }
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyState()
    {
        if (window_)
            window_->setWindowTitle(oldCaption_);
        QApplication::restoreOverrideCursor();
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

  private:
    QWidget* window_;
    QString oldCaption_;
};

} // namespace lindrel
