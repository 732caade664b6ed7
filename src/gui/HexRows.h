// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QStringList>
#include <QWidget>

#include <string_view>

namespace lindrel {

class TextPane;

// View > Hex ("HexView"), under the text pane: the bytes of the caret's
// record (of a text layout, its line) in the pane's own columns, as three
// rows: the characters as the pane shows them, each byte's high nibble (the
// zone) and its low nibble (the digit) as hex digits, column under column.
// The field colours run through all three rows; the rows scroll with the
// pane and follow its caret.
class HexRows final : public QWidget {
    Q_OBJECT
  public:
    explicit HexRows(TextPane* pane, QWidget* parent = nullptr);

    // The three rows of the caret's record as they show.
    QStringList rows() const;
    // The zone and digit rows of `bytes`.
    static QString zoneRow(std::string_view bytes);
    static QString digitRow(std::string_view bytes);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string_view caretRecord() const;

    TextPane* pane_;
};

} // namespace lindrel
