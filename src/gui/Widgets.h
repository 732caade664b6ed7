#pragma once

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>

#include <initializer_list>

// Small helpers shared by the program's windows.
namespace lindrel {

// A control of a window: created in `parent` and named after the window's
// design, the name by which tests find it.
template <typename W, typename Parent> W* created(Parent* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The widget, action or menu named `name` below `root`: how tests and tools
// reach the controls of a window. Aborts when there is none, since a missing
// control is a fault of the program, not of its data.
template <typename T> T* named(const QObject* root, const char* name)
{
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("No control named %s", name);
    return found;
}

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

// The first line of a text: what a one-line box keeps of a pasted text.
inline QString firstLine(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    const qsizetype cut = text.indexOf(lineBreak);
    return cut < 0 ? text : text.left(cut);
}

// Makes a box keep the first line of whatever is pasted into it.
inline void keepOneLine(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const QString line = firstLine(text);
        if (line != text)
            edit->setText(line);
    });
}

} // namespace lindrel
