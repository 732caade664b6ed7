// SPDX-License-Identifier: Apache-2.0
#include "WhereBox.h"

#include "ControlNames.h"
#include "CoreStrings.h"
#include "FieldTints.h"
#include "FixedPitchFont.h"
#include "OneLineEdit.h"
#include "WindowSettings.h"
#include "text/Text.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace lindrel {
namespace {

// Enough to come back to the last few selections without a long list.
constexpr qsizetype kRecentCount = 10;
// Puts the focus in the box, which has no tab stop.
const QKeySequence kWhereKey(Qt::ALT | Qt::Key_W);

// A character that a bare field name of an expression may hold.
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
           c == QLatin1Char('#') || c == QLatin1Char('@') || c == QLatin1Char('$') ||
           c.unicode() >= 0x80;
}

// True when `name` reads as a field name without quotes: a word that is no
// keyword, does not begin as a number does and holds no blank or operator.
bool isBareName(const QString& name)
{
    static const QStringList kKeywords = {
        QStringLiteral("and"),    QStringLiteral("or"),     QStringLiteral("not"),
        QStringLiteral("in"),     QStringLiteral("is"),     QStringLiteral("contains"),
        QStringLiteral("starts"), QStringLiteral("ends"),   QStringLiteral("with"),
        QStringLiteral("empty"),  QStringLiteral("invalid")};
    if (name.isEmpty() || name.at(0).isDigit() || name.at(0) == QLatin1Char('-'))
        return false;
    return std::all_of(name.begin(), name.end(), isNameCharacter) &&
           !kKeywords.contains(name, Qt::CaseInsensitive);
}

// `text` between `quote`s, a quote in it doubled.
QString quoted(const QString& text, QChar quote)
{
    QString doubled = text;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

// A field name as an expression writes it.
QString writtenName(const QString& name)
{
    const QString trimmedName = name.trimmed();
    return isBareName(trimmedName) ? trimmedName : quoted(trimmedName, QLatin1Char('"'));
}

// The index into `text` of its character `position` (from 1, in characters
// of the UTF-8 text, which are code points); past the end for one beyond.
qsizetype indexOfCharacter(const QString& text, size_t position)
{
    qsizetype i = 0;
    for (size_t n = 1; n < position && i < text.size(); ++n)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    return i;
}

} // namespace

QString whereCondition(const QString& name, const std::optional<QString>& value, bool numeric)
{
    QString condition = writtenName(name);
    if (!value)
        return condition + QStringLiteral(" is invalid");
    const QString shown = value->trimmed();
    const QByteArray digits = shown.toLatin1();
    DecimalText number;
    if (shown.isEmpty())
        return condition + QStringLiteral(" is empty");
    if (!numeric)
        return condition + QStringLiteral(" = ") + quoted(shown, QLatin1Char('\''));
    if (!readDecimal({digits.constData(), size_t(digits.size())}, number))
        return condition + QStringLiteral(" is invalid");
    // The number as the field shows it, less its leading zeros: 0012.50 is
    // 12.50.
    condition += number.negative ? QStringLiteral(" = -") : QStringLiteral(" = ");
    condition += number.whole.empty() ? QStringLiteral("0") : fromBytes(number.whole);
    if (const qsizetype point = shown.indexOf(QLatin1Char('.'));
        point >= 0 && point + 1 < shown.size())
        condition += shown.mid(point);
    return condition;
}

WhereBox::WhereBox(QWidget* parent) : QWidget(parent), recent_(recentWhereExpressions())
{
    setObjectName(QStringLiteral("whereBox"));
    edit_ = created<QLineEdit>(this, "whereEdit");
    edit_->setPlaceholderText(QStringLiteral("Where, e.g. Amount > 100 and Name = 'SMITH'"));
    edit_->setClearButtonEnabled(true);
    edit_->setAccessibleName(QStringLiteral("Where"));
    edit_->setToolTip(QStringLiteral("Shows only the records this expression selects "
                                     "(Return applies it; an empty box shows them all) (%1)")
                          .arg(kWhereKey.toString(QKeySequence::NativeText)));
    // Tab keeps going between the two lists only; the box has a key of its own.
    edit_->setFocusPolicy(Qt::ClickFocus);
    auto* whereShortcut = new QShortcut(kWhereKey, this);
    connect(whereShortcut, &QShortcut::activated, edit_, [this] {
        edit_->setFocus(Qt::ShortcutFocusReason);
        edit_->selectAll();
    });
    keepOneLine(edit_);
    fromCaretButton_ = created<QToolButton>(this, "whereFromCaret");
    fromCaretButton_->setText(QStringLiteral("= Caret"));
    fromCaretButton_->setToolTip(
        QStringLiteral("Starts an expression from the field and value under the caret"));
    fromCaretButton_->setFocusPolicy(Qt::ClickFocus);
    recentButton_ = created<QToolButton>(this, "whereRecent");
    recentButton_->setText(QStringLiteral("Recent"));
    recentButton_->setToolTip(QStringLiteral("The expressions applied last"));
    recentButton_->setPopupMode(QToolButton::InstantPopup);
    recentButton_->setFocusPolicy(Qt::ClickFocus);
    recentMenu_ = new QMenu(recentButton_);
    recentMenu_->setObjectName(QStringLiteral("whereRecentMenu"));
    recentButton_->setMenu(recentMenu_);
    problem_ = created<QLabel>(this, "whereProblem");
    problem_->setFont(fixedPitchFont());
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(false);
    QPalette palette = problem_->palette();
    palette.setColor(QPalette::WindowText, errorTextColour(palette));
    problem_->setPalette(palette);
    problem_->hide();

    names_ = new QStringListModel(this);
    completer_ = new QCompleter(names_, this);
    completer_->setObjectName(QStringLiteral("whereCompleter"));
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setWidget(edit_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* label = created<QLabel>(this, "LabelWhere");
    label->setText(QStringLiteral("Where:"));
    label->setBuddy(edit_);
    row->addWidget(label);
    row->addWidget(edit_, 1);
    row->addWidget(fromCaretButton_);
    row->addWidget(recentButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addLayout(row);
    layout->addWidget(problem_);
    fillRecentMenu();

    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // The Return that chose a completed name reaches the box after it.
        if (std::exchange(nameChosen_, false))
            return;
        emit applyRequested();
    });
    completer_->popup()->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, [this] { completeName(); });
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            &WhereBox::insertName);
    connect(fromCaretButton_, &QToolButton::clicked, this, &WhereBox::fromCaretRequested);
    connect(recentMenu_, &QMenu::triggered, this, [this](QAction* action) {
        edit_->setText(action->data().toString());
        emit applyRequested();
    });
}

bool WhereBox::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the completer's own filter, which hands the Return on to
    // the box once it has hidden the completions.
    if (watched == completer_->popup() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            completer_->popup()->currentIndex().isValid()) {
            nameChosen_ = true;
            // Cleared once the key is handled, whether it reached the box
            // or not.
            QTimer::singleShot(0, this, [this] { nameChosen_ = false; });
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::shared_ptr<const WhereFilter>
WhereBox::bind(const std::shared_ptr<const CheckedLayout>& layout)
{
    // A layout with a code page compares decoded UTF-8 text; any other
    // compares the data's own bytes, which the window reads as Latin-1, and
    // names its fields in them.
    const bool utf8 = layout->hasEncoding();
    const QByteArray text = utf8 ? edit_->text().toUtf8() : edit_->text().toLatin1();
    if (trim(std::string_view(text.constData(), size_t(text.size()))).empty()) {
        clearProblem();
        return nullptr;
    }
    WhereResult<WhereExpression> read = parseWhere({text.constData(), size_t(text.size())});
    if (!read) {
        showProblem(read.problem, utf8);
        return nullptr;
    }
    // The filter points into the layout: they live and go together.
    struct Bound {
        std::shared_ptr<const CheckedLayout> layout;
        WhereFilter filter;
    };
    WhereResult<WhereFilter> bound = bindWhere(*read.value, *layout);
    if (!bound) {
        showProblem(bound.problem, utf8);
        return nullptr;
    }
    clearProblem();
    auto owner = std::make_shared<const Bound>(Bound{layout, std::move(*bound.value)});
    return {owner, &owner->filter};
}

void WhereBox::setLayout(const CheckedLayout& layout)
{
    QStringList names;
    QSet<QString> seen;
    for (size_t k = 0; k < layout.recordTypeCount(); ++k)
        for (const FieldRow& row : layout.recordType(k).fields) {
            const QString name = fromBytes(row.name);
            if (name.trimmed().isEmpty())
                continue;
            const QString shown = writtenName(name);
            if (!seen.contains(shown)) {
                seen.insert(shown);
                names.append(shown);
            }
        }
    names_->setStringList(names);
}

void WhereBox::remember(const QString& expression)
{
    recent_.removeAll(expression);
    recent_.prepend(expression);
    recent_ = recent_.mid(0, kRecentCount);
    rememberWhereExpressions(recent_);
    fillRecentMenu();
}

void WhereBox::fillRecentMenu()
{
    recentMenu_->clear();
    for (const QString& expression : recent_)
        recentMenu_->addAction(expression)->setData(expression);
    recentButton_->setEnabled(!recent_.isEmpty());
}

void WhereBox::showProblem(const WhereProblem& problem, bool utf8)
{
    const QString text = edit_->text();
    const qsizetype at = indexOfCharacter(text, problem.position);
    // The expression with a caret under the character it stopped at, and
    // that character selected in the box.
    const QString message =
        utf8 ? QString::fromStdString(problem.message) : fromBytes(problem.message);
    problem_->setText(message + QLatin1Char('\n') + text + QLatin1Char('\n') +
                      QString(at, QLatin1Char(' ')) + QLatin1Char('^'));
    problem_->show();
    if (at < text.size())
        edit_->setSelection(int(at), 1);
    else
        edit_->setCursorPosition(int(at));
    edit_->setFocus(Qt::OtherFocusReason);
}

void WhereBox::clearProblem()
{
    problem_->clear();
    problem_->hide();
}

void WhereBox::completeName()
{
    const QString text = edit_->text();
    const int cursor = edit_->cursorPosition();
    int from = cursor;
    while (from > 0 && isNameCharacter(text.at(from - 1)))
        --from;
    const QString prefix = text.mid(from, cursor - from);
    if (prefix.isEmpty() || prefix.at(0).isDigit()) {
        completer_->popup()->hide();
        return;
    }
    completer_->setCompletionPrefix(prefix);
    if (completer_->completionCount() == 0 ||
        (completer_->completionCount() == 1 && completer_->currentCompletion() == prefix)) {
        completer_->popup()->hide();
        return;
    }
    completer_->complete();
}

void WhereBox::insertName(const QString& name)
{
    const QString text = edit_->text();
    const int cursor = edit_->cursorPosition();
    int from = cursor;
    while (from > 0 && isNameCharacter(text.at(from - 1)))
        --from;
    edit_->setText(text.left(from) + name + text.mid(cursor));
    edit_->setCursorPosition(int(from + name.size()));
}

} // namespace lindrel
