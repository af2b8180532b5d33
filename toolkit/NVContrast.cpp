// SPDX-License-Identifier: GPL-3.0-or-later
#include "NVContrast.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Fine enough that the first step past a threshold overshoots it by very little.
constexpr int mixSteps = 100;

/// The smallest mix of `from` towards `to` that reaches `ratio` against `against`; none
/// (an invalid colour) when even `to` itself falls short.
QColor firstMixReaching(const QColor &from, const QColor &to, const QColor &against, double ratio)
{
    for (int step = 0; step <= mixSteps; ++step) {
        const QColor mixed = nv_mix(from, to, double(step) / mixSteps);
        if (nv_contrastRatio(mixed, against) >= ratio)
            return mixed;
    }
    return {};
}

} // namespace

double nv_relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double nv_contrastRatio(const QColor &a, const QColor &b)
{
    const double la = nv_relativeLuminance(a);
    const double lb = nv_relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor nv_mix(const QColor &from, const QColor &to, double amount)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const double t = std::clamp(amount, 0.0, 1.0);
    const auto channel = [t](double x, double y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(
        channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()));
}

QColor nv_selectionColor(const QColor &background, const QColor &preferred)
{
    const QColor shelf = background.toRgb();
    const bool towardsWhite = nv_relativeLuminance(preferred) >= 0.5;
    const QColor first = towardsWhite ? QColor(Qt::white) : QColor(Qt::black);
    const QColor second = towardsWhite ? QColor(Qt::black) : QColor(Qt::white);
    QColor fill = firstMixReaching(shelf, first, shelf, nv_markContrast);
    if (!fill.isValid())
        fill = firstMixReaching(shelf, second, shelf, nv_markContrast);
    // Every colour reaches 3:1 against white or against black (the two ratios multiply to
    // 21), so one of the two always answers.
    return fill.isValid() ? fill : second;
}

QColor nv_readableTextColor(const QColor &background)
{
    return nv_contrastRatio(Qt::white, background) >= nv_contrastRatio(Qt::black, background)
        ? QColor(Qt::white)
        : QColor(Qt::black);
}

QColor nv_secondaryTextColor(const QColor &text, const QColor &background)
{
    if (nv_contrastRatio(text, background) < nv_textContrast)
        return text.toRgb();
    // The quietest mix that still reads: walk from the background back towards the text.
    return firstMixReaching(background, text, background, nv_textContrast);
}

void nv_makeSecondaryText(QWidget *label)
{
    if (!label)
        return;
    QPalette palette = label->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText,
            nv_secondaryTextColor(
                palette.color(group, QPalette::WindowText), palette.color(group, QPalette::Window)));
    }
    label->setPalette(palette);
}
