// SPDX-License-Identifier: GPL-3.0-or-later
#include "JVMagicalTextField.h"

#include "HBUserDefaults.h"
#include "NSColorHelpers.h"

// Evaluating before reading textColor() makes originalColor() the colour chosen for the default
// window colour, not the palette's own text colour.
JVMagicalTextField::JVMagicalTextField(QWidget *parent)
    : QLabel(parent)
    , m_windowColor(HBUserDefaults::defaultWindowColor())
{
    setAttribute(Qt::WA_TranslucentBackground);
    updateForWindowColor();
    m_originalColor = textColor();
    setTextColor(m_originalColor);
    m_didAdd = true;
}

QColor JVMagicalTextField::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void JVMagicalTextField::setTextColor(const QColor &color)
{
    // Both roles are set, so either one read later gives the same colour.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void JVMagicalTextField::setWindowColor(const QColor &color)
{
    m_windowColor = color;
    updateForWindowColor();
}

void JVMagicalTextField::updateForWindowColor()
{
    updateTextColorForBackgroundColor(m_windowColor);
}

void JVMagicalTextField::updateTextColor()
{
    setTextColor(m_originalColor);
}

void JVMagicalTextField::updateTextColorForBackgroundColor(const QColor &color)
{
    const double luminosity = nv_luminosity(color);
    // The first evaluation always applies, even for a luminosity of 0 (the starting value).
    if (m_evaluated && luminosity == m_lastLuminosity)
        return;
    m_evaluated = true;
    m_lastLuminosity = luminosity;
    ++m_textColorChanges;
    // Below the threshold the text is opaque white; at or above it, black at 0.9 opacity. The
    // counter rises only when a colour is actually chosen.
    if (luminosity < nv_lightLuminosityThreshold)
        setTextColor(QColor::fromRgbF(1, 1, 1, 1));
    else
        setTextColor(QColor::fromRgbF(0, 0, 0, 0.9f));
}

void JVMagicalTextField::setBackgroundColor(const QColor &color)
{
    // The background colour shares the luminosity cache with the window colour, so whichever was
    // evaluated last decides the text colour.
    m_backgroundColor = color;
    updateTextColorForBackgroundColor(color);
}

void JVMagicalTextField::setBackgroundStyle(int style)
{
    // This bypasses the luminosity cache, so a later evaluation with an unchanged luminosity
    // leaves the style's colour in place.
    m_backgroundStyle = style;
    setTextColor(style == EmphasizedBackgroundStyle ? QColor(Qt::white) : m_originalColor);
}
