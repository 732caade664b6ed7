// SPDX-License-Identifier: Apache-2.0
#include "WindowStatusBar.h"

#include <QLabel>

namespace lindrel {

WindowStatusBar::WindowStatusBar(QWidget* parent)
    : QStatusBar(parent), workLabel_(new QLabel(this)), caretLabel_(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusBar1"));
    workLabel_->setObjectName(QStringLiteral("StatusPanel0"));
    // 500 wide where there is room; in a narrow window it gives way to the
    // caret's panel, which shows all of its text.
    workLabel_->setMinimumWidth(150);
    workLabel_->setMaximumWidth(500);
    workLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(workLabel_);
    for (int i = 1; i <= 2; ++i) {
        auto* panel = new QLabel(this);
        panel->setFixedWidth(50);
        addWidget(panel);
    }
    workLabel_->setText(QStringLiteral(" "));
    caretLabel_->setObjectName(QStringLiteral("StatusCaret"));
    addPermanentWidget(caretLabel_);
    setSizeGripEnabled(true);
}

void WindowStatusBar::showWork(const QString& text)
{
    // A new style sheet polishes the whole bar again: set only on a change.
    const QString style = text.isEmpty()
                              ? QString()
                              : QStringLiteral("QStatusBar { background: rgb(192, 220, 192); }");
    if (styleSheet() != style)
        setStyleSheet(style);
    showNote(text);
}

void WindowStatusBar::showNote(const QString& text)
{
    workLabel_->setText(QLatin1Char(' ') + text);
}

void WindowStatusBar::showCaret(const QString& text)
{
    caretLabel_->setText(text);
}

} // namespace lindrel
