// SPDX-License-Identifier: Apache-2.0
#include "TextPane.h"

#include "FieldTints.h"
#include "FixedPitchFont.h"
#include "TextPaneAccessible.h"
#include "data/RecordClassifier.h"
#include "mainframe/CodePage.h"
#include "os/MappedFile.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace lindrel {
namespace {

// Drawn in place of a zero byte or another control character.
constexpr char16_t kPlaceholder = u'\uFFFD';
// Drawn, muted, for a byte that has no printable character in the records'
// code page: packed and binary numbers read as dots, not as noise.
constexpr char16_t kNoCharacter = u'\u00B7';

// The records' fixed-pitch font. Kerning would move characters off their
// columns.
QFont paneFont()
{
    QFont font = fixedPitchFont();
    font.setKerning(false);
    return font;
}

// Scroll bars and accessibility events count in int, so a larger line or column number is capped
// at INT_MAX instead of turning negative.
int toInt(size_t v)
{
    return v > size_t(INT_MAX) ? INT_MAX : int(v);
}

// The column ruler above the pane's lines, on the pane's own column grid.
class ColumnRuler final : public QWidget {
  public:
    explicit ColumnRuler(TextPane* pane) : QWidget(pane), pane_(pane)
    {
        setObjectName(QStringLiteral("columnRuler"));
        // paintEvent() fills the whole rectangle itself, so Qt need not erase the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& pal = palette();
        painter.fillRect(rect(), pal.color(QPalette::Window));
        const qreal advance = pane_->columnWidth();
        // columnX(0) is minus the scroll offset. Scrolled by 25 pixels with columns of 10, the
        // first column is 2, of which the right half shows.
        const size_t first = size_t(std::max<qreal>(0, -pane_->columnX(0)) / advance);
        // One column more for the width rounded down, one for a first column that is partly
        // scrolled out.
        const size_t end = first + size_t(width() / advance) + 2;
        const size_t caret = pane_->caret().column;
        if (caret >= first && caret < end) {
            const qreal left = pane_->columnX(caret);
            painter.fillRect(QRectF(left, 0, advance, height()),
                             pal.color(QPalette::Active, QPalette::Highlight));
        }
        painter.setPen(pal.color(QPalette::WindowText));
        const int h = height();
        const int ascent = fontMetrics().ascent();
        for (size_t c = first; c < end; ++c) {
            const size_t number = c + 1;
            // A tick in the middle of each column, longer every five.
            const qreal x = pane_->columnX(c) + advance / 2;
            // Ten is tested before five, since every multiple of ten is also one of five: column
            // 20 gets h / 2, 15 gets h / 3 and 16 gets h / 5.
            const int tick = number % 10 == 0 ? h / 2 : number % 5 == 0 ? h / 3 : h / 5;
            painter.drawLine(QPointF(x, h - tick), QPointF(x, h));
            if (number == 1 || number % 10 == 0)
                painter.drawText(QPointF(pane_->columnX(c), ascent), QString::number(number));
        }
        painter.drawLine(0, h - 1, width(), h - 1);
    }

  private:
    TextPane* pane_;
};

} // namespace

// The ruler is made before the body runs because setFont() can lead to changeEvent(), and from
// there to placeRuler(), which uses it.
TextPane::TextPane(QWidget* parent) : QAbstractScrollArea(parent), ruler_(new ColumnRuler(this))
{
    installTextPaneAccessibility();
    setFont(paneFont());
    // The glyphs come before the metrics, which measure each of them against the column width.
    updateGlyphs();
    updateMetrics();
    // With both bars shown at all times, the viewport keeps its size when the scroll ranges, which
    // are computed from that size, change.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    placeRuler();
    updateScrollBars();
}

void TextPane::placeRuler()
{
    // isHidden() tells whether the ruler itself was hidden. isVisible() would also be false while
    // the pane has not been shown yet, and the ruler would get no room.
    const int h = ruler_->isHidden() ? 0 : QFontMetrics(font()).height() + 4;
    setViewportMargins(0, h, 0, 0);
    // Read after the margins are set, as they move the viewport down by `h`; the ruler fills the
    // strip this frees above it.
    const QRect v = viewport()->geometry();
    ruler_->setGeometry(v.x(), v.y() - h, v.width(), h);
}

void TextPane::setRulerShown(bool shown)
{
    ruler_->setVisible(shown);
    placeRuler();
    // Showing or hiding the ruler changes the viewport's height, and with it the lines that fit on
    // a page.
    updateScrollBars();
}

bool TextPane::rulerShown() const
{
    return !ruler_->isHidden();
}

TextPane::~TextPane() = default;

void TextPane::updateMetrics()
{
    const QFontMetricsF metrics(font());
    advance_ = metrics.horizontalAdvance(QLatin1Char('M'));
    // Positions are turned into columns by dividing by the advance, so it must stay above zero.
    if (advance_ <= 0)
        advance_ = 1;
    lineHeight_ = std::max(1, QFontMetrics(font()).height());
    ascent_ = QFontMetrics(font()).ascent();
    // A character can have another width, for example when it comes from a substitute font.
    // drawColumns() places those one by one.
    for (size_t b = 0; b < 256; ++b)
        onGrid_[b] = metrics.horizontalAdvance(QChar(glyphs_[b])) == advance_;
}

// Fills the table that turns a byte into its drawn character. Without a code page, bytes count as
// Latin-1, with the placeholder for 0 to 31 and 127 to 159; nothing is muted then.
void TextPane::updateGlyphs()
{
    for (size_t b = 0; b < 256; ++b) {
        if (!codePage_) {
            glyphs_[b] = char16_t(b < 32 || (b >= 127 && b < 160) ? kPlaceholder : b);
            muted_[b] = false;
            continue;
        }
        const char32_t c = codePage_->character(static_cast<unsigned char>(b));
        // A glyph is a single char16_t, so a character above 0xFFFF would be cut to a different
        // one by the cast; it counts as unprintable instead.
        const bool printable = c >= 0x20 && c <= 0xFFFF && QChar(char16_t(c)).isPrint();
        glyphs_[b] = printable ? char16_t(c) : kNoCharacter;
        muted_[b] = !printable;
    }
}

void TextPane::setCodePage(const CodePage* codePage)
{
    // Pages are compared by address, and only the pointer is kept.
    if (codePage == codePage_)
        return;
    codePage_ = codePage;
    updateGlyphs();
    updateMetrics();
    viewport()->update();
}

// Gives exactly one character for each byte, so an offset in the string is also a column of the
// line.
QString TextPane::shownText(std::string_view bytes) const
{
    QString s(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = s.data();
    for (char b : bytes)
        *out++ = QChar(glyphs_[static_cast<unsigned char>(b)]);
    return s;
}

// The horizontal bar counts pixels, not columns. The division rounds down, so a column that is
// partly scrolled out still counts as visible.
size_t TextPane::firstVisibleColumn() const
{
    return size_t(horizontalScrollBar()->value() / advance_);
}

// Shades a line handed in by the caller, at the caller's `y` and `height`. Row -1 matches no
// field, so the field chosen in the pane is not marked here.
void TextPane::paintFieldShading(QPainter& painter, std::string_view line, size_t firstColumn,
                                 size_t endColumn, int y, int height) const
{
    if (!fieldColoursShown_)
        return;
    if (const RecordShape* shape = shapeOf(line))
        paintFields(painter, *shape, line.size(), firstColumn, endColumn, y, -1, height);
}

void TextPane::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The metrics go first: the scroll ranges are computed from the advance and line height
        // they set.
        updateMetrics();
        placeRuler();
        updateScrollBars();
        viewport()->update();
    }
}

void TextPane::announceCaret()
{
    // Screen readers follow the caret within its line.
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, toInt(caret_.column));
        QAccessible::updateAccessibility(&moved);
    }
}

// The x within the viewport, negative for a column scrolled out to the left: with an advance of 10
// and a scroll of 20, column 5 is at 30 and column 1 at -10.
qreal TextPane::columnX(size_t column) const
{
    return qreal(column) * advance_ - horizontalScrollBar()->value();
}

QRectF TextPane::cellRect(Position at) const
{
    // The vertical bar counts lines, the horizontal one pixels. The line becomes a qreal before
    // the subtraction, so that one above the top gives a negative y instead of wrapping round.
    const qreal top = (qreal(at.line) - verticalScrollBar()->value()) * lineHeight_;
    return QRectF(columnX(at.column), top, advance_, lineHeight_);
}

void TextPane::setPane(std::shared_ptr<const DataText> text, LineView pane)
{
    text_ = std::move(text);
    pane_ = std::move(pane);
    // Both flags belong to the text shown: lowered here, they let a change of the new file be
    // noticed and told once again.
    changeTold_ = false;
    cutShort_ = false;
    longestLine_ = pane_.longestLine();
    caret_ = anchor_ = {};
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void TextPane::clear()
{
    setPane(nullptr, LineView());
}

// Unlike setPane(), leaves the caret, the selection and the scroll position alone; only what
// depends on the number and length of the lines is taken again.
void TextPane::linesAdded()
{
    longestLine_ = pane_.longestLine();
    updateScrollBars();
    viewport()->update();
}

// The caret can also stand on the empty line after a final line break: two lines ending with a
// break give 3, without it 2. An empty pane gives 1, so subtracting 1 from the result cannot wrap.
size_t TextPane::caretLineCount() const
{
    const size_t n = pane_.lineCount();
    return (n == 0 || pane_.endsWithBreak()) ? n + 1 : n;
}

std::string_view TextPane::lineText(size_t i) const
{
    // The extra caret line after the last break has no text in the pane, so it reads as empty. The
    // file is checked before its bytes are touched.
    if (i >= pane_.lineCount() || fileCutShort())
        return {};
    return pane_.line(i);
}

bool TextPane::fileCutShort() const
{
    // Once set, the flag stays until setPane(), so the disk is not asked again and the repaint is
    // requested only once.
    if (!cutShort_ && text_ && text_->changedOnDisk()) {
        cutShort_ = true;
        viewport()->update(); // the paint tells the window
    }
    return cutShort_;
}

TextPane::Position TextPane::clamp(Position p) const
{
    // The line is limited first, since the column's limit is the length of the line finally
    // reached. A column equal to that length is allowed: the caret then stands after the last
    // character.
    p.line = std::min(p.line, caretLineCount() - 1);
    p.column = std::min(p.column, lineText(p.line).size());
    return p;
}

void TextPane::setCaret(Position at, bool extend)
{
    caret_ = clamp(at);
    // When extending, the anchor stays where it was and the selection runs from it to the new
    // caret.
    if (!extend)
        anchor_ = caret_;
    // A field marked by showFieldOfCurrentLine() loses its mark as soon as the caret is set again.
    shownField_ = -1;
    ensureCaretVisible();
    viewport()->update();
    announceCaret();
    emit caretMoved();
}

void TextPane::moveCaretToStart()
{
    setCaret({0, 0});
}

void TextPane::moveCaretToEnd()
{
    const size_t last = caretLineCount() - 1;
    setCaret({last, lineText(last).size()});
}

// Sets anchor and caret directly instead of through setCaret(), which would remove the mark of the
// shown field. At the end of a line step() goes to the next one, so the line break is what gets
// selected.
void TextPane::selectCharacterAtSelectionStart()
{
    const Position start = selectionStart();
    anchor_ = start;
    caret_ = step(start, +1);
    ensureCaretVisible();
    viewport()->update();
    announceCaret();
    emit caretMoved();
}

// Moves by one character, a line break counting as one: back from column 0 leads to the end of the
// line above, forward from a line's end to column 0 below. At either end of the text the position
// stays as it is.
TextPane::Position TextPane::step(Position p, int delta) const
{
    if (delta < 0) {
        if (p.column > 0)
            --p.column;
        else if (p.line > 0)
            p = {p.line - 1, lineText(p.line - 1).size()};
    } else {
        if (p.column < lineText(p.line).size())
            ++p.column;
        else if (p.line + 1 < caretLineCount())
            p = {p.line + 1, 0};
    }
    return p;
}

// Copies the characters as drawn, so an unprintable byte comes out as its placeholder or dot.
QString TextPane::selectedText() const
{
    const Position a = selectionStart(), b = selectionEnd();
    QString out;
    for (size_t line = a.line; line <= b.line; ++line) {
        const std::string_view text = lineText(line);
        const size_t from = line == a.line ? a.column : 0;
        const size_t to = line == b.line ? b.column : text.size();
        out += shownText(text.substr(from, to - from));
        if (line != b.line)
            out += QLatin1Char('\n');
    }
    return out;
}

void TextPane::copy() const
{
    // With nothing selected, the clipboard keeps what it holds.
    if (selectionStart() != selectionEnd())
        QApplication::clipboard()->setText(selectedText());
}

// Needs no pane: it follows the rule updateGlyphs() uses when there is no code page.
QString TextPane::displayText(std::string_view bytes)
{
    QString s = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    for (QChar& c : s) {
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() < 160))
            c = QChar(kPlaceholder);
    }
    return s;
}

int TextPane::linesPerPage() const
{
    // Counts whole lines only. The minimum of 1 keeps Page Up and Page Down moving in a viewport
    // lower than one line.
    return std::max(1, viewport()->height() / lineHeight_);
}

void TextPane::updateScrollBars()
{
    const int page = linesPerPage();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    // The range ends where the last line stands at the bottom: 100 caret lines with 30 on a page
    // give 0 to 70.
    verticalScrollBar()->setRange(0, std::max(0, toInt(caretLineCount()) - page));
    const int width = viewport()->width();
    // One column more than the longest line leaves room for the caret after its end. The product
    // is capped as a qreal, before the conversion to int could overflow.
    const int contentWidth =
        int(std::min(std::ceil(qreal(longestLine_ + 1) * advance_), qreal(INT_MAX)));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(std::max(1, qRound(advance_)));
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - width));
}

void TextPane::ensureCaretVisible()
{
    QScrollBar* v = verticalScrollBar();
    const int line = toInt(caret_.line);
    if (line < v->value())
        v->setValue(line);
    else if (line >= v->value() + linesPerPage())
        v->setValue(line - linesPerPage() + 1);
    QScrollBar* h = horizontalScrollBar();
    const qreal x = qreal(caret_.column) * advance_;
    // Rounding down here and up below keeps the caret's column from being cut by a fraction of a
    // pixel.
    if (x < h->value())
        h->setValue(int(std::floor(x)));
    else if (x + advance_ > h->value() + viewport()->width())
        h->setValue(int(std::min(std::ceil(x + advance_) - viewport()->width(), qreal(INT_MAX))));
}

void TextPane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeRuler();
    updateScrollBars();
}

// Repaints everything instead of shifting the picture, because the vertical bar moves in lines and
// its difference is no pixel distance.
void TextPane::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TextPane::drawColumns(QPainter& painter, std::string_view line, size_t from, size_t to,
                           qreal y) const
{
    // The characters with the grid's advance are drawn as one string, with
    // spaces where the others stand; the muted dots as a second string in
    // the muted colour, the rest spaces. Two calls a line however the kinds
    // alternate. A character off the grid is drawn alone at its column, so
    // that it cannot push the rest off. The selection, whose pen is not the
    // text's, shows the dots in its own colour.
    const QPen pen = painter.pen();
    const bool mute = codePage_ && pen.color() == palette().color(QPalette::Text);
    // The caller must keep `to` above `from` and within the line, as line[c] is read unchecked.
    const auto n = qsizetype(to - from);
    QString text(n, QLatin1Char(' '));
    QString dots;
    QChar* out = text.data();
    bool offGrid = false;
    for (size_t c = from; c < to; ++c, ++out) {
        const auto b = static_cast<unsigned char>(line[c]);
        if (!onGrid_[b]) {
            offGrid = true;
        } else if (mute && muted_[b]) {
            // Made at the first muted byte, so a line without any costs no second string.
            if (dots.isEmpty())
                dots = QString(n, QLatin1Char(' '));
            dots[qsizetype(c - from)] = QChar(glyphs_[b]);
        } else {
            *out = QChar(glyphs_[b]);
        }
    }
    painter.drawText(QPointF(columnX(from), y), text);
    const QColor muted = palette().color(QPalette::PlaceholderText);
    if (!dots.isEmpty()) {
        painter.setPen(muted);
        painter.drawText(QPointF(columnX(from), y), dots);
        painter.setPen(pen);
    }
    for (size_t c = from; offGrid && c < to; ++c) {
        const auto b = static_cast<unsigned char>(line[c]);
        if (onGrid_[b])
            continue;
        const bool isMuted = mute && muted_[b];
        if (isMuted)
            painter.setPen(muted);
        painter.drawText(QPointF(columnX(c), y), QString(QChar(glyphs_[b])));
        if (isMuted)
            painter.setPen(pen);
    }
}

// Works out the column spans of each record type once, so that painting and fieldAt() need not go
// through the layout again.
void TextPane::setLayout(const CheckedLayout& layout)
{
    classifier_ = std::make_unique<RecordClassifier>(layout);
    shapes_.clear();
    for (size_t k = 0; k < layout.recordTypeCount(); ++k) {
        RecordShape& shape = shapes_.emplace_back();
        bool readable = true;
        // Rows with a blank width take no columns and are not listed.
        for (const CheckedLayout::Field& f : layout.fields(k)) {
            // The fields before the unreadable one stay listed. The shape gets no length, so no
            // line of this type is marked as too long or too short.
            if (f.error) {
                readable = false;
                break;
            }
            if (f.width == 0)
                continue;
            // The end is exclusive: a start of 10 and a width of 5 give columns 10 to 14 and an
            // end of 15.
            shape.fields.push_back({size_t(f.start), size_t(f.start + f.width), int(f.row)});
        }
        if (readable)
            shape.length = size_t(layout.length(k));
    }
    shownField_ = -1;
    viewport()->update();
}

void TextPane::setFieldColoursShown(bool shown)
{
    fieldColoursShown_ = shown;
    viewport()->update();
}

QColor TextPane::shadeColour(Shade shade) const
{
    // Taken from the palette at each call, so a changed palette shows at the next paint.
    const FieldTints tints = fieldTints(palette());
    switch (shade) {
    case Shade::EvenField:
        return tints.evenField;
    case Shade::OddField:
        return tints.oddField;
    case Shade::PastEnd:
        return tints.pastEnd;
    case Shade::ShortEnd:
        return tints.shortEnd;
    case Shade::ChosenField:
        return tints.chosenField;
    }
    return palette().color(QPalette::Base);
}

int TextPane::recordTypeOf(std::string_view line) const
{
    // Gives -1 when there are no record types to choose from. Past this test setLayout() has run,
    // so `classifier_` is set and 0 is a valid index.
    if (shapes_.empty())
        return -1;
    if (!classifier_->readsLines())
        return 0;
    // A width that cannot be read stops classification (a line of the first
    // record type); the window reports it when the line becomes the current
    // record.
    return std::max(classifier_->tryMatch(line), 0);
}

// The pointer leads into `shapes_` and holds only until the next setLayout().
const TextPane::RecordShape* TextPane::shapeOf(std::string_view line) const
{
    const int t = recordTypeOf(line);
    return t < 0 ? nullptr : &shapes_[size_t(t)];
}

TextPane::FieldAt TextPane::fieldAt(Position at) const
{
    FieldAt found;
    found.recordType = recordTypeOf(lineText(at.line));
    if (found.recordType < 0)
        return found;
    const RecordShape* shape = &shapes_[size_t(found.recordType)];
    for (const FieldSpan& f : shape->fields) {
        // The span's end is exclusive but FieldAt gets the last column itself: a span of 10 to 15
        // is reported as 10 to 14.
        if (at.column >= f.first && at.column < f.end)
            return {found.recordType, f.row, f.first, f.end - 1, false};
    }
    // With a length of 80, column 79 is inside and 80 is past the end. A column between fields
    // gives neither a row nor `pastEnd`, and without a length nothing counts as past the end.
    found.pastEnd = shape->length && at.column >= *shape->length;
    return found;
}

void TextPane::showFieldOfCurrentLine(int row)
{
    // Cleared first, so a row that takes no columns in this line's record type leaves no field
    // marked.
    shownField_ = -1;
    if (const RecordShape* shape = shapeOf(lineText(selectionStart().line))) {
        for (const FieldSpan& f : shape->fields) {
            if (f.row != row)
                continue;
            shownField_ = row;
            // Its last column, then its first, so that a field wider than
            // the pane shows from its start.
            QScrollBar* h = horizontalScrollBar();
            const qreal right = qreal(f.end) * advance_;
            if (right > h->value() + viewport()->width())
                h->setValue(int(std::min(std::ceil(right) - viewport()->width(), qreal(INT_MAX))));
            const qreal left = qreal(f.first) * advance_;
            if (left < h->value())
                h->setValue(int(std::floor(left)));
            break;
        }
    }
    viewport()->update();
}

void TextPane::paintFields(QPainter& painter, const RecordShape& shape, size_t lineLength,
                           size_t firstColumn, size_t endColumn, int y, int chosenRow,
                           int height) const
{
    // Cuts the span to the visible columns. The width is the distance between two column
    // positions, so neighbouring fields meet without a gap even when the advance is a fraction.
    auto fill = [&](size_t from, size_t to, const QColor& colour) {
        from = std::max(from, firstColumn);
        to = std::min(to, endColumn);
        if (to > from) {
            const qreal left = columnX(from);
            painter.fillRect(QRectF(left, y, columnX(to) - left, height), colour);
        }
    };
    const QColor even = shadeColour(Shade::EvenField), odd = shadeColour(Shade::OddField);
    // Fields alternate by their place among the fields that take columns, so
    // that neighbours always differ.
    for (size_t i = 0; i < shape.fields.size(); ++i) {
        const FieldSpan& f = shape.fields[i];
        // Relies on the fields being in column order: all those after this one are out of view as
        // well.
        if (f.first >= endColumn)
            break;
        // The chosen field is filled even while the field colours are switched off.
        if (f.row == chosenRow)
            fill(f.first, f.end, shadeColour(Shade::ChosenField));
        else if (fieldColoursShown_)
            fill(f.first, f.end, i % 2 ? odd : even);
    }
    if (!fieldColoursShown_ || !shape.length)
        return;
    const size_t length = *shape.length;
    // With a length of 80, a line of 85 is shaded from column 80 to 84, a line of 70 gets a thin
    // bar at column 70, and one of exactly 80 gets no mark.
    if (lineLength > length) {
        fill(length, lineLength, shadeColour(Shade::PastEnd));
    } else if (lineLength < length && lineLength >= firstColumn && lineLength < endColumn) {
        const int x = int(std::floor(columnX(lineLength)));
        painter.fillRect(QRect(x, y, 2, height), shadeColour(Shade::ShortEnd));
    }
}

void TextPane::paintEvent(QPaintEvent*)
{
    // The lines are painted off screen first: when the file turns out to have
    // been cut short underneath, half-way or before, the lines painted last
    // stay on screen until the window has told the user.
    const qreal ratio = viewport()->devicePixelRatioF();
    // The pixmap is sized in device pixels, and the ratio set next lets the painting go on in the
    // viewport's own coordinates.
    QPixmap frame(viewport()->size() * ratio);
    frame.setDevicePixelRatio(ratio);
    bool painted = false;
    // This block also ends the painter before the frame is filled, copied or drawn below.
    if (!fileCutShort()) {
        QPainter painter(&frame);
        // As a painter on the viewport itself starts.
        painter.setFont(viewport()->font());
        painter.setPen(viewport()->palette().color(viewport()->foregroundRole()));
        painter.setBrush(viewport()->palette().brush(viewport()->backgroundRole()));
        painter.setLayoutDirection(viewport()->layoutDirection());
        painted = bool(tryMappedReads([&] { paintLines(painter); }));
    }
    // After a failed paint the last frame is kept if it still fits. If the size has changed, a
    // blank frame takes its place.
    if (painted || lastFrame_.size() != frame.size()) {
        if (!painted)
            frame.fill(palette().color(QPalette::Base));
        lastFrame_ = frame;
    }
    QPainter(viewport()).drawPixmap(0, 0, lastFrame_);
    // Told once for each setPane(), and from the event loop, so that whatever answers the signal
    // does not run inside a paint.
    if (!painted && !changeTold_) {
        changeTold_ = true;
        QTimer::singleShot(0, this, &TextPane::fileChanged);
    }
}

void TextPane::paintLines(QPainter& painter)
{
    // The ruler follows every scroll and caret move that repaints the lines.
    ruler_->update();
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const size_t firstColumn = size_t(horizontalScrollBar()->value() / advance_);
    const size_t columns = size_t(viewport()->width() / advance_) + 2;
    const size_t first = size_t(verticalScrollBar()->value());
    // One line more than a page, for the one partly visible at the bottom.
    const size_t last = std::min(caretLineCount(), first + size_t(linesPerPage()) + 1);
    const Position selA = selectionStart(), selB = selectionEnd();
    // The selection shows in the same colours with or without the focus.
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightText = pal.color(QPalette::Active, QPalette::HighlightedText);

    for (size_t line = first; line < last; ++line) {
        const int y = int(line - first) * lineHeight_;
        const std::string_view text = lineText(line);
        const size_t visibleEnd = std::min(text.size(), firstColumn + columns);
        const bool chosen = shownField_ >= 0 && line == selA.line;
        // The empty caret line after a final break is not a record; without the lineCount() test
        // it would be marked as a record that ends too early.
        if ((fieldColoursShown_ || chosen) && line < lineCount()) {
            if (const RecordShape* shape = shapeOf(text))
                paintFields(painter, *shape, text.size(), firstColumn, firstColumn + columns, y,
                            chosen ? shownField_ : -1, lineHeight_);
        }
        // Text goes over the field shading. The selection is then filled over both, and its
        // characters are drawn a second time in the highlight's text colour.
        painter.setPen(pal.color(QPalette::Text));
        if (firstColumn < visibleEnd)
            drawColumns(painter, text, firstColumn, visibleEnd, y + ascent_);
        // The selected columns of this line; a selected line break shows as
        // one more column.
        size_t selFrom = 0, selTo = 0;
        if (selA != selB && line >= selA.line && line <= selB.line) {
            selFrom = line == selA.line ? selA.column : 0;
            // The extra column stands for the line break: a line of 10 characters selected to
            // beyond its end is highlighted from column 0 to 10.
            selTo = line == selB.line ? selB.column : text.size() + 1;
        }
        const size_t from = std::max(selFrom, firstColumn);
        const size_t to = std::min(selTo, firstColumn + columns);
        if (to > from) {
            const qreal left = columnX(from);
            painter.fillRect(QRectF(left, y, columnX(to) - left, lineHeight_), highlight);
            painter.setPen(highlightText);
            // The line break's column has no character, so drawing stops at the end of the text.
            const size_t textTo = std::min(to, text.size());
            if (textTo > from)
                drawColumns(painter, text, from, textTo, y + ascent_);
        }
    }
    if (hasFocus() && caret_.line >= first && caret_.line < last && caret_.column >= firstColumn) {
        const int x = int(std::floor(columnX(caret_.column)));
        const int y = int(caret_.line - first) * lineHeight_;
        painter.fillRect(QRect(x, y, 1, lineHeight_), pal.color(QPalette::Text));
    }
}

void TextPane::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        anchor_ = {};
        moveCaretToEnd();
        // moveCaretToEnd() has moved the anchor to the end along with the caret, so it goes back
        // to the start only now.
        anchor_ = {};
        viewport()->update();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Down and Page Down may overshoot, as setCaret() limits the result. Going up is limited here,
    // because an unsigned line number would wrap below 0. A column past the end of a shorter line
    // is cut to its length, and the earlier column is not remembered.
    Position p = caret_;
    const size_t page = size_t(linesPerPage());
    switch (event->key()) {
    case Qt::Key_Left:
        p = step(p, -1);
        break;
    case Qt::Key_Right:
        p = step(p, +1);
        break;
    case Qt::Key_Up:
        p.line = p.line > 0 ? p.line - 1 : 0;
        break;
    case Qt::Key_Down:
        p.line += 1;
        break;
    case Qt::Key_PageUp:
        p.line = p.line > page ? p.line - page : 0;
        break;
    case Qt::Key_PageDown:
        p.line += page;
        break;
    case Qt::Key_Home:
        p = ctrl ? Position{0, 0} : Position{p.line, 0};
        break;
    case Qt::Key_End:
        if (ctrl)
            p.line = caretLineCount() - 1;
        p.column = lineText(std::min(p.line, caretLineCount() - 1)).size();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    setCaret(p, extend);
}

void TextPane::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    // A key held down sends repeated releases; only the real one reports the caret as placed,
    // whichever key it was.
    if (!event->isAutoRepeat())
        emit caretPlaced();
}

TextPane::Position TextPane::positionAt(const QPointF& point) const
{
    // A drag can leave the viewport, and a negative coordinate must not reach the conversion to
    // size_t.
    const qreal y = std::max<qreal>(0, point.y());
    // With an advance of 10 and a scroll of 20, a click at 36 gives 56 and so column 6, one at 33
    // gives 53 and column 5.
    const qreal x = std::max<qreal>(0, point.x() + horizontalScrollBar()->value());
    const size_t line = size_t(verticalScrollBar()->value()) + size_t(y / lineHeight_);
    // The caret goes to the column boundary nearest to the click.
    return clamp({line, size_t(std::floor(x / advance_ + 0.5))});
}

void TextPane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    selecting_ = true;
    // With Shift held, the earlier anchor stays and the click extends the selection.
    setCaret(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void TextPane::mouseMoveEvent(QMouseEvent* event)
{
    // Extends from the anchor set by the press; without a press of the left button, moves are
    // ignored.
    if (selecting_)
        setCaret(positionAt(event->position()), true);
}

void TextPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    // Sent once at the end of a drag, whereas caretMoved goes out at each step of it.
    emit caretPlaced();
}

void TextPane::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The caret is painted only with the focus, so it has to be wiped now.
    viewport()->update();
    // Leaving the pane for another control of the window; not the window
    // losing the focus to a dialog or another program.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit leftForAnotherControl();
}

} // namespace lindrel
