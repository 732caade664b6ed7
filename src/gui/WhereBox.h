// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/CheckedLayout.h"
#include "where/WhereExpression.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QCompleter;
class QLabel;
class QLineEdit;
class QMenu;
class QStringListModel;
class QToolButton;

namespace lindrel {

// The condition that selects the records whose field `name` holds `value`
// (a number's decimal text when `numeric`): NAME = 'text' or NAME = 12.50,
// the name in double quotes when it is not a bare word of the expression;
// NAME is empty for a blank value, NAME is invalid for no value (bytes that
// do not fit the field) or a number that does not read as one.
QString whereCondition(const QString& name, const std::optional<QString>& value, bool numeric);

// The where box of the main window ("whereEdit", reached with Alt+W): an
// expression that selects records by their values, read and bound to the
// active layout when the user presses Return. A problem shows under the box
// ("whereProblem") as its message, the expression and a ^ under the place,
// and nothing else changes. The box completes the layout's field names,
// starts a condition from the caret's field ("whereFromCaret") and keeps the
// expressions last applied, which its "whereRecent" button offers again.
class WhereBox final : public QWidget {
    Q_OBJECT
  public:
    explicit WhereBox(QWidget* parent = nullptr);

    // The box's expression bound to `layout` (kept alive with the answer);
    // null for an empty box, or, with the problem shown, for one that does
    // not read or bind. The expression is read as UTF-8 for a layout with a
    // code page, as Latin-1 (the data's own bytes) for any other.
    std::shared_ptr<const WhereFilter> bind(const std::shared_ptr<const CheckedLayout>& layout);
    // The field names that the box completes: those of every record type.
    void setLayout(const CheckedLayout& layout);
    // Once an expression was applied: it goes first in the recent list,
    // which the settings keep.
    void remember(const QString& expression);
    QLineEdit* edit() const { return edit_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // The user pressed Return in the box or chose a recent expression.
    void applyRequested();
    // The user asked for an expression from the caret's field.
    void fromCaretRequested();

  private:
    // `utf8`: the problem's message is UTF-8 (else the layout's Latin-1).
    void showProblem(const WhereProblem& problem, bool utf8);
    void clearProblem();
    // Completes the name that the text before the cursor ends with.
    void completeName();
    void insertName(const QString& name);
    void fillRecentMenu();

    QLineEdit* edit_ = nullptr;
    QLabel* problem_ = nullptr;
    QToolButton* fromCaretButton_ = nullptr;
    QToolButton* recentButton_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QCompleter* completer_ = nullptr;
    QStringListModel* names_ = nullptr;
    QStringList recent_;
    // Set between the Return that chooses a completed name and the box
    // hearing it.
    bool nameChosen_ = false;
};

} // namespace lindrel
