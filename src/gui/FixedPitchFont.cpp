// SPDX-License-Identifier: Apache-2.0
#include "FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>

namespace lindrel {

// Picks the records' font by measuring characters, not by trusting what a font says of itself.
// fixedPitchFont() gathers the candidate families, and fontWhoseColumnsLineUp() takes the first
// for which charactersOffTheGrid() comes back empty.
QString printableRecordCharacters()
{
    QString characters;
    for (char16_t c = 0x20; c <= 0xFF; ++c) {
        // U+007F to U+009F are control characters; without them 95 + 96 = 191 characters remain.
        if (c <= 0x7E || c >= 0xA0)
            characters += QChar(c);
    }
    return characters;
}

QString charactersOffTheGrid(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char(' '));
    QString off;
    for (const QChar c : printableRecordCharacters()) {
        // Compared exactly, since a small difference adds up along a record: 0.1 pixel over 200
        // columns shifts the text by 20.
        if (metrics.horizontalAdvance(c) != advance)
            off += c;
    }
    return off;
}

QFont fontWhoseColumnsLineUp(const QFont& preferred, const QStringList& families)
{
    if (charactersOffTheGrid(preferred).isEmpty())
        return preferred;
    for (const QString& family : families) {
        QFont font = preferred;
        font.setFamily(family);
        if (charactersOffTheGrid(font).isEmpty())
            return font;
    }
    return preferred;
}

QFont fixedPitchFont()
{
    static const QFont chosen = [] {
        QStringList families;
        for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
            if (!QFontDatabase::isPrivateFamily(family))
                families << family;
        }
        // Stable, so that each of the two groups keeps the order in which the database lists its
        // families.
        std::stable_partition(families.begin(), families.end(), [](const QString& family) {
            return QFontDatabase::isFixedPitch(family);
        });
        return fontWhoseColumnsLineUp(QFontDatabase::systemFont(QFontDatabase::FixedFont),
                                      families);
    }();
    return chosen;
}

} // namespace lindrel
