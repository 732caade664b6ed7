// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/LineView.h"
#include "layout/Layout.h"

#include <QAbstractScrollArea>
#include <QPixmap>

class QPainter;

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace lindrel {

class CodePage;
class CheckedLayout;
class RecordClassifier;

// The read-only text pane of the main window. It shows the lines of a pane
// view of the data text and paints only the lines that are visible, so a file
// of millions of lines shows at once. One byte is one character: Latin-1,
// with control characters drawn as one placeholder each, or the character
// of the records' code page (see setCodePage). Caret and selection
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
    ~TextPane() override;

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
    // Every line reads "" once the pane's file has been found cut short (see
    // fileChanged).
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
    // `bytes` as the pane shows them: through the code page when one is set
    // (a byte with no printable character as a middle dot), else as
    // displayText.
    QString shownText(std::string_view bytes) const;
    // The text of caret line i as the pane shows it.
    QString shownLine(size_t i) const { return shownText(lineText(i)); }

    // The code page the records are shown in; null (at start) shows each
    // byte as its Latin-1 character. Bytes that have no printable character
    // in the code page show as a middle dot, in a muted colour.
    void setCodePage(const CodePage* codePage);
    const CodePage* codePage() const { return codePage_; }
    // Whether byte `b` shows as a muted dot.
    bool isMuted(unsigned char b) const { return muted_[b]; }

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

    // The layout whose record types shade lines field by field; one without
    // record types: no shading. A record type whose widths cannot be read is
    // shaded up to the first such width and gets no record length. `layout`
    // must outlive its use here (until the next call).
    void setLayout(const CheckedLayout& layout);
    // Whether the field colours are painted (at start they are).
    void setFieldColoursShown(bool shown);
    bool fieldColoursShown() const { return fieldColoursShown_; }

    // Whether the column ruler shows above the lines (at start it does). It
    // numbers the columns from 1 with a tick each, a label every ten, scrolls
    // with the text and marks the caret's column.
    void setRulerShown(bool shown);
    bool rulerShown() const;
    QWidget* ruler() const { return ruler_; }

    // The colours of the field shading, derived from the palette (see
    // fieldTints): fields alternate between the first two, which lie apart in
    // lightness; columns past the record type's length get the warm one; a
    // line shorter than its record type is marked where it ends; the field
    // chosen in the field table shows in the last.
    enum class Shade { EvenField, OddField, PastEnd, ShortEnd, ChosenField };
    QColor shadeColour(Shade shade) const;

    // The field of a line's record type that covers `column` (from 0): its
    // field row (from 0) and its columns [first, last]. `pastEnd` when the
    // column lies beyond the record type's length.
    struct FieldAt {
        int recordType = -1; // -1: no record types
        int row = -1;        // -1: no field covers the column
        size_t first = 0;
        size_t last = 0;
        bool pastEnd = false;
    };
    // The field under `at`, by the record type of its line as classification
    // gives it (a line that matches none counts as the first record type).
    FieldAt fieldAt(Position at) const;
    // Shows the characters of field row `row` of the current line (the line
    // of the selection's start) in the chosen field's colour and scrolls them
    // into view; -1, or a row that takes no columns, takes the mark away. The
    // mark goes when the caret moves.
    void showFieldOfCurrentLine(int row);
    int shownField() const { return shownField_; }

    // For views that show a line's bytes in the pane's columns (the hex
    // rows): the first column scrolled into view, the field shading of
    // `line` painted from `y` over `height` pixels, and the characters
    // [from, to) of `line` drawn at their columns with the baseline at `y`.
    size_t firstVisibleColumn() const;
    void paintFieldShading(QPainter& painter, std::string_view line, size_t firstColumn,
                           size_t endColumn, int y, int height) const;
    void drawColumns(QPainter& painter, std::string_view line, size_t from, size_t to,
                     qreal y) const;

  signals:
    // The caret moved, by the keyboard, the mouse or a call.
    void caretMoved();
    // The user has placed the caret: a click or a drag ended, or a key was
    // let go.
    void caretPlaced();
    // The focus went to another control of the window (not to a dialog or
    // another program).
    void leftForAnotherControl();
    // The pane's data file was cut short underneath it, so that its lines
    // cannot be read any more; the pane shows the lines it painted last.
    // Emitted once for each text shown, after the paint.
    void fileChanged();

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
    Position step(Position p, int delta) const; // one character left or right
    void ensureCaretVisible();
    void updateScrollBars();
    int linesPerPage() const;
    void placeRuler();
    void paintLines(QPainter& painter);

    // Where the fields of one record type lie in a line.
    struct FieldSpan {
        size_t first = 0; // columns [first, end)
        size_t end = 0;
        int row = 0; // the field row, from 0
    };
    struct RecordShape {
        std::vector<FieldSpan> fields;
        std::optional<size_t> length; // none: a width cannot be read
    };
    // The shape of the record type of `line`, or nothing without record types.
    const RecordShape* shapeOf(std::string_view line) const;
    int recordTypeOf(std::string_view line) const;
    void paintFields(QPainter& painter, const RecordShape& shape, size_t lineLength,
                     size_t firstColumn, size_t endColumn, int y, int chosenRow, int height) const;
    void updateGlyphs();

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
    // The character shown for each byte, and whether it is a muted dot.
    const CodePage* codePage_ = nullptr;
    std::array<char16_t, 256> glyphs_{};
    std::array<bool, 256> muted_{};
    bool selecting_ = false;
    std::unique_ptr<RecordClassifier> classifier_;
    std::vector<RecordShape> shapes_;
    bool fieldColoursShown_ = true;
    int shownField_ = -1;
    QWidget* ruler_ = nullptr;
    // What the lines looked like at the last paint that could read them.
    QPixmap lastFrame_;
    bool changeTold_ = false;
    // Whether the file was found cut short; once it was, it stays so.
    bool fileCutShort() const;
    mutable bool cutShort_ = false;
};

} // namespace lindrel
