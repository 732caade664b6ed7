#pragma once

#include <QLineEdit>
#include <QPalette>
#include <QRect>
#include <QRegularExpression>

// Small helpers shared by the program's windows.
namespace lindrel {

// A control of the windows' design: created in `parent`, named, and placed at
// its design position.
template <typename W, typename Parent>
W* placed(Parent* parent, const char* name, const QRect& geometry)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// Draws a control in the window's colour rather than white, so that it reads
// as a display, not an input.
inline void useFormColour(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    w->setPalette(pal);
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
