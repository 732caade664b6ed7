#pragma once

#include "data/LineView.h"

#include <QAbstractScrollArea>

class QPainter;

#include <array>
#include <memory>
#include <string_view>

namespace lindrel {

// The read-only text pane of the main window. It shows the lines of a pane
// view of the data text and paints only the lines that are visible, so a file
// of millions of lines shows at once. One byte is one character (Latin-1);
// control characters are drawn as one placeholder each. Caret and selection
// follow the mouse and the keyboard as in a read-only edit box, and the
// selection stays visible when the pane has no focus.
//
// Characters, caret, selection and clicks share one grid: column c starts at
// c times the font's own horizontal advance, in fractions of a pixel, so the
// caret stands on its character at any column and any font size. The pane
// uses the system's fixed-pitch font and follows a change of its font.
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

    // Shows `pane`, which views `text`; the pane keeps `text` alive. The view
    // may still be growing: see linesAdded.
    void setPane(std::shared_ptr<const DataText> text, LineView pane);
    void clear();
    // The view shown has grown (a file still loading, a filter still running):
    // the scroll range follows, and the screen is painted anew.
    void linesAdded();

    const std::shared_ptr<const DataText>& text() const { return text_; }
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

    // The width of one column: the font's horizontal advance.
    qreal columnWidth() const { return advance_; }
    // Where column `column` starts (where the caret stands before its
    // character), in viewport coordinates: left of 0 when scrolled out.
    qreal columnX(size_t column) const;
    // The cell of the character at `at`, in viewport coordinates: one column
    // wide and one line high.
    QRectF cellRect(Position at) const;
    // The caret position under `point` of the viewport: the line under it and
    // the column boundary nearest to it, clamped to the text.
    Position positionAt(const QPointF& point) const;

  signals:
    void clicked();
    void keyReleased();
    void focusLost();

  protected:
    void changeEvent(QEvent* event) override;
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
    void updateMetrics();
    void announceCaret();
    // Draws the characters [from, to) of `line` at their columns, with the
    // baseline at `y`.
    void drawColumns(QPainter& painter, std::string_view line, size_t from, size_t to,
                     qreal y) const;
    Position step(Position p, int delta) const; // one character left or right
    void ensureCaretVisible();
    void updateScrollBars();
    int linesPerPage() const;

    std::shared_ptr<const DataText> text_;
    LineView pane_;
    size_t longestLine_ = 0;
    Position caret_;
    Position anchor_;
    qreal advance_ = 8;
    int lineHeight_ = 16;
    int ascent_ = 12;
    // Whether the character shown for a byte has the grid's advance; the
    // others (placeholders from a fallback font, say) are drawn one by one.
    std::array<bool, 256> onGrid_{};
    bool selecting_ = false;
};

} // namespace lindrel
