// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace lindrel {

// Lets the user drop one local file on `target`: the drag is accepted while
// `accepting` says so, and `dropped` comes once the drop has ended, so that
// the drag's source is not held while a box shows.
class FileDrop final : public QObject {
    Q_OBJECT
  public:
    FileDrop(QWidget* target, std::function<bool()> accepting);

  signals:
    void dropped(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<bool()> accepting_;
};

} // namespace lindrel
