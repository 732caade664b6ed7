// SPDX-License-Identifier: Apache-2.0
#include "FieldTints.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace lindrel {
namespace {

// The white point of sRGB (D65).
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteZ = 1.08883;
constexpr double kDelta = 6.0 / 29.0;
// What the text must keep on a tint, as WCAG asks of body text.
constexpr double kMinContrast = 4.5;

// The warning colour that the columns past a record's end lean towards.
const QColor kWarm(255, 120, 0);

struct LinearRgb {
    double r, g, b;
};

double toLinear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int fromLinear(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return int(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
}

double labF(double t)
{
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

double labFInverse(double t)
{
    return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0 / 29.0);
}

LinearRgb linearOf(const LabColour& lab)
{
    const double fy = (lab.l + 16) / 116;
    const double x = kWhiteX * labFInverse(fy + lab.a / 500);
    const double y = labFInverse(fy);
    const double z = kWhiteZ * labFInverse(fy - lab.b / 200);
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const LinearRgb& c)
{
    constexpr double kSlack = 1e-7;
    return std::min({c.r, c.g, c.b}) >= -kSlack && std::max({c.r, c.g, c.b}) <= 1 + kSlack;
}

// `base` moved `amount` (0 to 1) of the way towards `towards`.
QColor blend(const QColor& base, const QColor& towards, double amount)
{
    auto mix = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return QColor(mix(base.red(), towards.red()), mix(base.green(), towards.green()),
                  mix(base.blue(), towards.blue()));
}

FieldTints computeTints(const QColor& base, const QColor& text, const QColor& accent)
{
    const LabColour baseLab = toLab(base);
    const LabColour textLab = toLab(text);
    const LabColour accentLab = toLab(accent);
    // The highlight's hue as a direction in the a*b* plane; none for a grey.
    const double hue = std::hypot(accentLab.a, accentLab.b);
    const double hueA = hue > 1 ? accentLab.a / hue : 0;
    const double hueB = hue > 1 ? accentLab.b / hue : 0;
    // Where the palette itself reads below 4.5:1, the tints keep what it has.
    const double floor = std::min(kMinContrast, contrastRatio(text, base));
    auto place = [&](double direction, double step, double chroma) {
        return fromLab({baseLab.l + direction * step, hueA * chroma, hueB * chroma});
    };
    // The tint `step` units of L* from Base, nearer to Base where the text
    // would read too badly on it.
    auto tint = [&](double direction, double step, double chroma) {
        for (;; step -= 0.5) {
            const QColor c = place(direction, std::max(step, 0.0), chroma);
            if (step <= 0 || contrastRatio(text, c) >= floor)
                return c;
        }
    };
    constexpr double kEvenStep = 3;
    constexpr double kChosenStep = 9;
    // Towards the text, as a shade reads; away from it when the farther
    // field tint would cost the text its contrast that way.
    double direction = textLab.l < baseLab.l ? -1 : 1;
    const double oddStep = kEvenStep + kFieldLightnessStep;
    if (contrastRatio(text, place(direction, oddStep, 12)) < floor) {
        const double away = baseLab.l - direction * oddStep;
        if (away >= 0 && away <= 100)
            direction = -direction;
    }
    FieldTints tints;
    tints.evenField = tint(direction, kEvenStep, 8);
    tints.oddField = tint(direction, oddStep, 12);
    tints.chosenField = tint(direction, kChosenStep, 40);
    tints.pastEnd = blend(base, kWarm, 0.35);
    tints.shortEnd = blend(base, kWarm, 0.80);
    return tints;
}

} // namespace

LabColour toLab(const QColor& c)
{
    const double r = toLinear(c.red()), g = toLinear(c.green()), b = toLinear(c.blue());
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kWhiteX;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kWhiteZ;
    const double fy = labF(y);
    return {116 * fy - 16, 500 * (labF(x) - fy), 200 * (fy - labF(z))};
}

QColor fromLab(const LabColour& lab)
{
    LabColour inside{std::clamp(lab.l, 0.0, 100.0), lab.a, lab.b};
    LinearRgb c = linearOf(inside);
    if (!inGamut(c)) {
        // The most colour that sRGB shows at this lightness.
        double kept = 0, lost = 1;
        for (int i = 0; i < 24; ++i) {
            const double mid = (kept + lost) / 2;
            if (inGamut(linearOf({inside.l, lab.a * mid, lab.b * mid})))
                kept = mid;
            else
                lost = mid;
        }
        c = linearOf({inside.l, lab.a * kept, lab.b * kept});
    }
    return QColor(fromLinear(c.r), fromLinear(c.g), fromLinear(c.b));
}

double relativeLuminance(const QColor& c)
{
    return 0.2126 * toLinear(c.red()) + 0.7152 * toLinear(c.green()) + 0.0722 * toLinear(c.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

FieldTints fieldTints(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
    // The pane asks for its tints on every line it paints; they change only
    // with the palette.
    struct Cached {
        QRgb base = 0, text = 0, accent = 0;
        bool valid = false;
        FieldTints tints;
    };
    static Cached cached;
    if (!cached.valid || cached.base != base.rgba() || cached.text != text.rgba() ||
        cached.accent != accent.rgba()) {
        cached = {base.rgba(), text.rgba(), accent.rgba(), true, computeTints(base, text, accent)};
    }
    return cached.tints;
}

QColor errorTextColour(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    // Darker on a light Base, lighter on a dark one, until it reads.
    const bool dark = relativeLuminance(base) < 0.18;
    QColor red = dark ? QColor(255, 120, 120) : QColor(200, 0, 0);
    for (int i = 0; i < 8 && contrastRatio(red, base) < 4.5; ++i)
        red = dark ? red.lighter(115) : red.darker(120);
    return red;
}

} // namespace lindrel
