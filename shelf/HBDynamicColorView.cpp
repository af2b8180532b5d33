// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBDynamicColorView.h"

#include "HBUserDefaults.h"

HBDynamicColorView::HBDynamicColorView(QWidget *parent)
    : NVView(parent)
    , m_windowColor(HBUserDefaults::defaultWindowColor())
{
    // The view fills with the default window colour at once, and didAdd() turns true only after
    // this first fill.
    updateBackgroundColor();
    m_didAdd = true;
}

void HBDynamicColorView::setWindowColor(const QColor &color)
{
    m_windowColor = color;
    updateBackgroundColor();
}

void HBDynamicColorView::updateBackgroundColor()
{
    setBackgroundColor(m_windowColor);
}
