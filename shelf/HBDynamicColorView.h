// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NVView.h"

#include <QColor>

/// A plain view filled with the window colour (the setting windowColor, which its
/// controller hands in and keeps up to date).
class HBDynamicColorView : public NVView
{
    Q_OBJECT

public:
    explicit HBDynamicColorView(QWidget *parent = nullptr);

    bool didAdd() const { return m_didAdd; }
    QColor windowColor() const { return m_windowColor; }
    /// Takes a new window colour and fills with it.
    void setWindowColor(const QColor &color);
    /// Sets the background colour to the window colour.
    void updateBackgroundColor();

private:
    /// Until the controller hands one in: the setting's default.
    QColor m_windowColor;
    bool m_didAdd = false;
};
