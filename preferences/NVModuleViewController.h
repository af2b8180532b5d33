// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NVViewController.h"
#include "NVWindowController.h"

#include <QIcon>
#include <QString>

/// A pane of the preferences window: a view controller with the titles the window shows
/// for it. Each pane answers its titles; the window marks the pane it shows as visible.
class NVModuleViewController : public NVViewController
{
    Q_OBJECT

public:
    using NVViewController::NVViewController;

    /// The sidebar title.
    virtual QString moduleTitle() const { return {}; }
    /// A subtitle; the preferences window does not show it.
    virtual QString moduleSubTitle() const { return {}; }
    /// An icon; the preferences window does not show it.
    virtual QIcon moduleImage() const { return {}; }
    /// The window title while the pane is shown; empty means moduleTitle().
    virtual QString moduleWindowTitle() const { return {}; }
    /// Whether the user may resize the window while the pane is shown.
    virtual bool moduleIsResizable() const { return false; }

    /// True while the pane is the window's current one.
    bool moduleIsVisible() const { return m_moduleIsVisible; }
    void setModuleIsVisible(bool visible) { m_moduleIsVisible = visible; }

    /// A refresh hook; does nothing here.
    virtual void update() { }

private:
    bool m_moduleIsVisible = false;
};
