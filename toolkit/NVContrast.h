// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QPalette;
class QWidget;

/// Contrast between colours as WCAG 2 measures it: relative luminance from linearised sRGB,
/// and the ratio (lighter + 0.05) / (darker + 0.05), from 1 (no contrast) to 21 (black on
/// white). Colours are taken opaque: their alpha is not looked at.

/// Contrast that a large mark (a selected row, a control's outline) needs against what is
/// around it.
inline constexpr double nv_markContrast = 3.0;
/// Contrast that body text needs against its background.
inline constexpr double nv_textContrast = 4.5;

/// The relative luminance of `color`, 0 (black) to 1 (white).
double nv_relativeLuminance(const QColor &color);
/// The contrast ratio of two colours, 1 to 21, the same in either order.
double nv_contrastRatio(const QColor &a, const QColor &b);
/// `from` moved by `amount` (0 to 1) towards `to`, channel by channel; opaque.
QColor nv_mix(const QColor &from, const QColor &to, double amount);

/// The fill of a selected row on a shelf of `background`: the shelf's own colour moved
/// towards white or black, by as little as gives at least nv_markContrast against the
/// shelf. Towards `preferred` first (the shelf's text colour, so the fill reads as a
/// highlight), the other way when that cannot reach it.
QColor nv_selectionColor(const QColor &background, const QColor &preferred);
/// White or black, whichever contrasts more with `background` (at least 4.58:1 on any).
QColor nv_readableTextColor(const QColor &background);

/// A quieter text colour for hints on `background`: `text` moved towards the background
/// as far as it keeps at least nv_textContrast against it (`text` itself when even that
/// falls short).
QColor nv_secondaryTextColor(const QColor &text, const QColor &background);
/// Gives `label` nv_secondaryTextColor() for its palette's text and window colours.
void nv_makeSecondaryText(QWidget *label);
