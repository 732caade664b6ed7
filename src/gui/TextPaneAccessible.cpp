// SPDX-License-Identifier: Apache-2.0
#include "TextPaneAccessible.h"

#include "TextPane.h"

#include <QAccessibleWidget>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace lindrel {
namespace {

// The text pane as a read-only multi-line text whose text interface is the
// caret line: offsets are columns of that line.
class TextPaneAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit TextPaneAccessible(TextPane* pane) : QAccessibleWidget(pane, QAccessible::EditableText)
    {
    }

    // The cast matters because the class has two bases: the caller gets a void pointer and treats
    // it as the text interface, so it must point at that base and not at the start of the object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The role given to the constructor is that of editable text; this flag is what tells a
        // screen reader that the text cannot be changed.
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return pane()->shownText(line());
        return QAccessibleWidget::text(t);
    }

    QString text(int startOffset, int endOffset) const override
    {
        const std::string_view l = line();
        const size_t from = std::min(size_t(std::max(0, startOffset)), l.size());
        // The start is capped first, which gives std::clamp its ordered bounds. On a line of 3
        // characters, (2, 10) yields the last character, and (5, 1) becomes (3, 3), an empty text.
        const size_t to = std::clamp(size_t(std::max(0, endOffset)), from, l.size());
        return pane()->shownText(l.substr(from, to - from));
    }

    int characterCount() const override { return toInt(line().size()); }
    int cursorPosition() const override { return toInt(pane()->caret().column); }
    void setCursorPosition(int position) override
    {
        pane()->setCaret({caretLine(), size_t(std::max(0, position))});
    }

    int selectionCount() const override
    {
        int from = 0, to = 0;
        selection(0, &from, &to);
        return from < to ? 1 : 0;
    }
    // The part of the selection that lies on the caret line.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const TextPane::Position a = pane()->selectionStart(), b = pane()->selectionEnd();
        const size_t l = caretLine();
        if (selectionIndex != 0 || a == b)
            return;
        *startOffset = a.line == l ? toInt(a.column) : 0;
        *endOffset = b.line == l ? toInt(b.column) : characterCount();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            addSelection(startOffset, endOffset);
    }
    void addSelection(int startOffset, int endOffset) override
    {
        // The order counts: the first call sets the anchor, the second extends from it and leaves
        // the caret at endOffset. The pane has one selection, so this replaces it.
        pane()->setCaret({caretLine(), size_t(std::max(0, startOffset))});
        pane()->setCaret({caretLine(), size_t(std::max(0, endOffset))}, true);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            pane()->setCaret(pane()->caret());
    }

    QRect characterRect(int offset) const override
    {
        const QRectF cell = pane()->cellRect({caretLine(), size_t(std::max(0, offset))});
        // Rounds outwards to whole pixels. QRect includes its bottom right point, hence the -1: a
        // cell from 9.6 to 19.2 covers pixels 9 to 19.
        const QRect pixels(QPoint(int(std::floor(cell.left())), int(cell.top())),
                           QPoint(int(std::ceil(cell.right())) - 1, int(cell.bottom()) - 1));
        return pixels.translated(pane()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPointF at = pane()->viewport()->mapFromGlobal(point);
        const TextPane::Position p =
            pane()->positionAt(QPointF(at.x() - pane()->columnWidth() / 2, at.y()));
        return p.line == caretLine() && p.column < line().size() ? toInt(p.column) : -1;
    }
    void scrollToSubstring(int startIndex, int) override
    {
        QScrollBar* h = pane()->horizontalScrollBar();
        const qreal x = pane()->columnX(size_t(std::max(0, startIndex)));
        // Rounding down keeps the column's left edge in view: at x = -30.5 the bar moves by -31,
        // and the column then starts at 0.5.
        if (x < 0 || x >= pane()->viewport()->width())
            h->setValue(h->value() + int(std::floor(x)));
    }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        // One plain font for all of the line.
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

  private:
    TextPane* pane() const { return static_cast<TextPane*>(widget()); }
    size_t caretLine() const { return pane()->caret().line; }
    std::string_view line() const { return pane()->lineText(caretLine()); }
    static int toInt(size_t v) { return v > size_t(INT_MAX) ? INT_MAX : int(v); }
};

QAccessibleInterface* textPaneFactory(const QString& className, QObject* object)
{
    // Returning null for other classes leaves them to Qt's other factories.
    if (className == QLatin1String(TextPane::staticMetaObject.className()))
        if (auto* pane = qobject_cast<TextPane*>(object))
            return new TextPaneAccessible(pane);
    return nullptr;
}

} // namespace

void installTextPaneAccessibility()
{
    // The initialiser of a local static runs once, on the first call, so later calls install
    // nothing.
    static const bool installed = [] {
        QAccessible::installFactory(textPaneFactory);
        return true;
    }();
    (void)installed;
}

} // namespace lindrel
