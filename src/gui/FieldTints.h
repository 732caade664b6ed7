// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>

class QPalette;

namespace lindrel {

// A colour in CIELAB (D65): lightness L* from 0 (black) to 100 (white), and
// the two colour axes a* (green to red) and b* (blue to yellow).
struct LabColour {
    double l = 0;
    double a = 0;
    double b = 0;
};

// The sRGB colour `c` in CIELAB.
LabColour toLab(const QColor& c);
// The CIELAB colour `lab` in sRGB; what lies outside sRGB is brought in by
// taking colour away at the same lightness.
QColor fromLab(const LabColour& lab);
// The relative luminance of `c` (0 for black, 1 for white), as the web's
// accessibility guidelines (WCAG) define it.
double relativeLuminance(const QColor& c);
// How well text of one colour reads on the other: from 1 (the same) to 21
// (black on white). 4.5 is what WCAG asks of body text.
double contrastRatio(const QColor& a, const QColor& b);

// The tints with which the text pane shows the fields of a line.
struct FieldTints {
    // Neighbouring fields alternate between these two. They differ in L* by
    // kFieldLightnessStep (less only where a palette's own text would read
    // below 4.5:1 otherwise) and both take the hue of the palette's
    // highlight.
    QColor evenField;
    QColor oddField;
    // The columns past the record type's length: warm, as a warning.
    QColor pastEnd;
    // The mark where a line shorter than its record type ends.
    QColor shortEnd;
    // The field chosen in the field table: the highlight's hue, stronger.
    QColor chosenField;
};

// How far apart the two field tints lie in L*.
inline constexpr double kFieldLightnessStep = 14;

// The tints for text in `palette`'s Text colour on its Base colour. The field
// tints go from Base towards the text (darker on a light palette, lighter on
// a dark one), or the other way where the text would read below 4.5:1 on
// them, and never so far that it does (unless Base itself reads worse). The
// warm ones are Base blended with orange, as before on every palette.
FieldTints fieldTints(const QPalette& palette);

// The colour of text that tells of an error (data that does not fit its
// picture): a red that reads at 4.5:1 or better on `palette`'s Base colour.
QColor errorTextColour(const QPalette& palette);

} // namespace lindrel
