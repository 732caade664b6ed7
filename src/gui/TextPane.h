#pragma once

#include "data/LineView.h"

#include <QAbstractScrollArea>

#include <memory>
#include <string_view>

namespace lindrel {

// The read-only text pane of the main window. It shows the lines of a pane
// view of the data text and paints only the lines that are visible, so a file
// of millions of lines shows at once. One byte is one character (Latin-1);
// control characters are drawn as one placeholder each. Caret and selection
// follow the mouse and the keyboard as in a read-only edit box, and the
// selection stays visible when the pane has no focus.
class TextPane : public QAbstractScrollArea {
    Q_OBJECT
  public:
    struct Position {
        size_t line = 0;
        size_t column = 0;
        bool operator==(const Position&) const = default;
        auto operator<=>(const Position&) const = default;
    };

    explicit TextPane(QWidget* parent = nullptr);

    // Shows `pane`, which views `text`; the pane keeps `text` alive.
    void setPane(std::shared_ptr<const DataText> text, LineView pane);
    void clear();

    const LineView& pane() const { return pane_; }
    size_t lineCount() const { return pane_.lineCount(); }
    // Lines where the caret can stand: one more than the lines when an empty
    // position follows the last line break, and one in an empty pane.
    size_t caretLineCount() const;
    // The text of caret line i; the empty position after the last line is "".
    std::string_view lineText(size_t i) const;

    Position caret() const { return caret_; }
    Position anchor() const { return anchor_; }
    Position selectionStart() const { return std::min(caret_, anchor_); }
    Position selectionEnd() const { return std::max(caret_, anchor_); }
    // Moves the caret; with `extend` the selection grows from its anchor.
    void setCaret(Position at, bool extend = false);
    void moveCaretToStart();
    // After the last line break: the empty position that follows the text.
    void moveCaretToEnd();
    // Selects the one character at the start of the selection and scrolls the
    // caret into view.
    void selectCharacterAtSelectionStart();
    QString selectedText() const;
    void copy() const;

    static QString displayText(std::string_view bytes);

  signals:
    void clicked();
    void keyReleased();
    void focusLost();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    Position clamp(Position p) const;
    Position positionAt(const QPoint& point) const;
    Position step(Position p, int delta) const; // one character left or right
    void ensureCaretVisible();
    void updateScrollBars();
    int linesPerPage() const;

    std::shared_ptr<const DataText> text_;
    LineView pane_;
    size_t longestLine_ = 0;
    Position caret_;
    Position anchor_;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    bool selecting_ = false;
};

} // namespace lindrel
