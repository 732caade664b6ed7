// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QStatusBar>

class QLabel;

namespace lindrel {

// The main window's status bar ("StatusBar1"): the first panel for what the
// window is doing ("StatusPanel0"), two small empty panels, and the caret's
// place at the right ("StatusCaret").
class WindowStatusBar final : public QStatusBar {
    Q_OBJECT
  public:
    explicit WindowStatusBar(QWidget* parent);

    // Shows `text` in the first panel, on light green; empty text puts the
    // bar back at rest.
    void showWork(const QString& text);
    // Shows `text` in the first panel, the bar's colour unchanged.
    void showNote(const QString& text);
    // Shows where the caret stands.
    void showCaret(const QString& text);

  private:
    QLabel* workLabel_;
    QLabel* caretLabel_;
};

} // namespace lindrel
