// SPDX-License-Identifier: Apache-2.0
#include "FindBar.h"

#include "ControlNames.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lindrel {

// Builds the bar's row of controls and turns Enter and the two buttons into findRequested, true
// meaning forward. The bar does no searching itself: it offers the text and the case choice
// through text() and matchCase(), and takes the result to show through setNote(). The controls are
// children of the bar, which hides on Escape rather than being destroyed, so the text is still
// there when open() shows it again.
FindBar::FindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("findBar"));
    auto* label = new QLabel(QStringLiteral("Find:"), this);
    textEdit_ = created<QLineEdit>(this, "findText");
    label->setBuddy(textEdit_);
    matchCaseBox_ = created<QCheckBox>(this, "findMatchCase");
    matchCaseBox_->setText(QStringLiteral("Match case"));
    auto* next = created<QPushButton>(this, "findNextButton");
    next->setText(QStringLiteral("Next"));
    auto* previous = created<QPushButton>(this, "findPreviousButton");
    previous->setText(QStringLiteral("Previous"));
    noteLabel_ = created<QLabel>(this, "findNote");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(textEdit_, 1);
    row->addWidget(matchCaseBox_);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(noteLabel_);

    connect(textEdit_, &QLineEdit::returnPressed, this, [this] { emit findRequested(true); });
    connect(next, &QPushButton::clicked, this, [this] { emit findRequested(true); });
    connect(previous, &QPushButton::clicked, this, [this] { emit findRequested(false); });
    // A note speaks of the text last searched for, so it goes as soon as the user edits that text.
    connect(textEdit_, &QLineEdit::textEdited, this, [this] { setNote(QString()); });
}

QString FindBar::text() const
{
    return textEdit_->text();
}

bool FindBar::matchCase() const
{
    return matchCaseBox_->isChecked();
}

void FindBar::open()
{
    show();
    textEdit_->setFocus(Qt::ShortcutFocusReason);
    textEdit_->selectAll();
}

void FindBar::setNote(const QString& note)
{
    noteLabel_->setText(note);
}

// Escape typed in the text field arrives here because QLineEdit leaves it unhandled and Qt passes
// it to the parent.
void FindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lindrel
