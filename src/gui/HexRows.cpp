// SPDX-License-Identifier: Apache-2.0
#include "HexRows.h"

#include "TextPane.h"
#include "os/MappedFile.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace lindrel {
namespace {

// Draws the caret's record as characters and hex digits by borrowing the pane's font, column
// positions, scroll offset and field shading. No copy of the record is kept: each paint asks the
// pane for it again, and the pane's caret and horizontal scroll bar trigger the repaints.
// nibbleRow() makes both digit rows, one character per byte, which is what keeps them under the
// pane's columns.
constexpr char kHexDigits[] = "0123456789ABCDEF";

QString nibbleRow(std::string_view bytes, int shift)
{
    QString row(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = row.data();
    // Byte 0xC1 gives 'C' with a shift of 4 and '1' with a shift of 0.
    for (char b : bytes)
        *out++ = QLatin1Char(kHexDigits[(static_cast<unsigned char>(b) >> shift) & 0xF]);
    return row;
}

} // namespace

HexRows::HexRows(TextPane* pane, QWidget* parent) : QWidget(parent), pane_(pane)
{
    setObjectName(QStringLiteral("HexView"));
    // Qt does not clear an opaque widget before painting, so paintEvent() must fill the whole of
    // it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(pane->font());
    auto repaint = [this] {
        if (isVisible())
            update();
    };
    connect(pane, &TextPane::caretMoved, this, repaint);
    connect(pane->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QString HexRows::zoneRow(std::string_view bytes)
{
    return nibbleRow(bytes, 4);
}

QString HexRows::digitRow(std::string_view bytes)
{
    return nibbleRow(bytes, 0);
}

// The view owns no bytes, so it is for immediate use only. It is empty when the caret's line is
// not among the pane's lines, as with no text.
std::string_view HexRows::caretRecord() const
{
    const size_t line = pane_->selectionStart().line;
    return line < pane_->lineCount() ? pane_->lineText(line) : std::string_view();
}

QStringList HexRows::rows() const
{
    const std::string_view record = caretRecord();
    return {pane_->shownText(record), zoneRow(record), digitRow(record)};
}

QSize HexRows::sizeHint() const
{
    // Three rows and a pixel above and below: 50 for a line height of 16.
    return {100, 3 * pane_->fontMetrics().height() + 2};
}

void HexRows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = pane_->palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));
    // The pane's columns: its viewport's left edge is this widget's column 0.
    const int left = pane_->viewport()->mapToGlobal(QPoint()).x() - mapToGlobal(QPoint()).x();
    painter.translate(left, 1);
    // Nothing is drawn beyond the pane's viewport, such as below its vertical scroll bar.
    painter.setClipRect(QRect(0, 0, pane_->viewport()->width(), height()));
    painter.setFont(pane_->font());
    const int lineHeight = pane_->fontMetrics().height();
    const int ascent = pane_->fontMetrics().ascent();
    const size_t first = pane_->firstVisibleColumn();
    // The division drops a partly visible column, hence the extra two: 805 pixels at 10 a column
    // give 82 columns.
    const size_t end = first + size_t(pane_->viewport()->width() / pane_->columnWidth()) + 2;
    // A file cut short underneath shows nothing here: the pane tells the user,
    // so the refusal is left to it.
    tryMappedReads([&] {
        const std::string_view record = caretRecord();
        const size_t to = std::min(end, record.size());
        painter.fillRect(QRectF(pane_->columnX(first), 0,
                                pane_->columnX(to) - pane_->columnX(first), 3 * lineHeight),
                         pal.color(QPalette::Base));
        // Shading goes first, under the characters, and runs to `end` rather than `to`, so it can
        // cover columns past the record's last byte.
        pane_->paintFieldShading(painter, record, first, end, 0, 3 * lineHeight);
        painter.setPen(pal.color(QPalette::Text));
        // A record that is empty or scrolled out to the left has no characters to draw; going on,
        // substr() would throw for a `first` past its end.
        if (first >= to)
            return;
        pane_->drawColumns(painter, record, first, to, ascent);
        const std::string_view shown = record.substr(first, to - first);
        painter.drawText(QPointF(pane_->columnX(first), lineHeight + ascent), zoneRow(shown));
        painter.drawText(QPointF(pane_->columnX(first), 2 * lineHeight + ascent), digitRow(shown));
    });
}

} // namespace lindrel
