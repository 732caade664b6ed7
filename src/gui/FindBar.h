// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lindrel {

// The find bar under the text pane: the text to find, Match case, buttons
// for the next and the previous match, and a note ("Not found") in the bar
// itself. Enter asks for the next match; Escape closes the bar.
class FindBar final : public QWidget {
    Q_OBJECT
  public:
    explicit FindBar(QWidget* parent = nullptr);

    QString text() const;
    bool matchCase() const;
    // Shows the bar with the focus in its text, which is selected.
    void open();
    // Shows `note` in the bar; empty takes it away.
    void setNote(const QString& note);

  signals:
    void findRequested(bool forward);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLineEdit* textEdit_ = nullptr;
    QCheckBox* matchCaseBox_ = nullptr;
    QLabel* noteLabel_ = nullptr;
};

} // namespace lindrel
