// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QRegularExpression>
#include <QString>

// One-line boxes that keep the first line of what is pasted into them.
namespace lindrel {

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
