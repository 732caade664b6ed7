// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRect>
#include <QScreen>

#include <initializer_list>

// How the program's windows lay out and draw their controls.
namespace lindrel {

// Gives the box behind each label (its buddy) the label's text, without the
// colon, as the name a screen reader announces.
inline void nameForAccessibility(std::initializer_list<QLabel*> labels)
{
    for (QLabel* label : labels) {
        if (QWidget* box = label->buddy()) {
            QString name = label->text();
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            box->setAccessibleName(name);
        }
    }
}

// Puts a top-level window in the middle of the screen it is on, or of the
// primary screen before it is shown.
inline void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Draws a control in the window's colour rather than white, so that it reads
// as a display, not an input.
inline void useFormColour(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    w->setPalette(pal);
}

// A read-only box drawn in the window's colour, as a display.
inline void makeDisplay(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    useFormColour(edit);
}

// A row of a window: a right-aligned label of `labelWidth` in front of
// `widgets`, which keep their width; the row's free space stays on the right.
// The label is the first widget's buddy.
inline QHBoxLayout* labelledRow(QLabel* label, int labelWidth,
                                std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    label->setMinimumWidth(labelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label);
    for (QWidget* w : widgets) {
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(w);
        label->setBuddy(label->buddy() ? label->buddy() : w);
    }
    row->addStretch(1);
    return row;
}

} // namespace lindrel
