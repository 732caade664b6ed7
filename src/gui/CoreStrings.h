// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/Utf8.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>
#include <string_view>

// The window's side of the core's byte strings. Texts of layouts and data are
// one byte a character (Latin-1); paths are in the system's file name
// encoding.
namespace lindrel {

// A layout's or the data's bytes read as Latin-1, as the core reads them.
inline QString fromBytes(std::string_view bytes)
{
    std::string utf8;
    appendLatin1AsUtf8(utf8, bytes);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline std::string toBytes(const QString& text)
{
    const QByteArray b = text.toLatin1();
    return std::string(b.constData(), size_t(b.size()));
}

inline QString fromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string toPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Without the leading and trailing characters of code 32 or below.
inline QString trimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// A core message may carry a path (file name encoding) or a layout text
// (one byte a character).
inline QString fromMessage(const std::string& message)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArray::fromStdString(message));
    return utf8.hasError() ? fromBytes(message) : text;
}

} // namespace lindrel
