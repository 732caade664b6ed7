// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace lindrel {

// The printable characters that the records' bytes show as, in Latin-1 or
// through a code page: U+0020 to U+007E and U+00A0 to U+00FF.
QString printableRecordCharacters();

// The characters of printableRecordCharacters() whose advance in `font`
// differs from that of the space; empty where every one of them takes the
// same width, so that the columns of the records line up. Each is measured
// as it draws: one that the font lacks, in the font that stands in for it.
QString charactersOffTheGrid(const QFont& font);

// `preferred` where its characters line up; otherwise the first of
// `families` in which they do, at `preferred`'s size and style; `preferred`
// where none of them does.
QFont fontWhoseColumnsLineUp(const QFont& preferred, const QStringList& families);

// The font of the records, in the text pane and in the records table: the
// system's fixed-pitch font where its characters line up (some monospace
// fonts do not say that they are fixed-pitch, though they are), otherwise
// another family on the machine in which they do, the ones that say they
// are fixed-pitch first. Chosen once, on the first call.
QFont fixedPitchFont();

} // namespace lindrel
