// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NVModuleViewController.h"
#include "ZRColorWell.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <memory>

/// The appearance pane: the shelf's colour, opacity, animations and position. Every control
/// writes its setting at once. While the pane is shown the shelf is asked to stay visible
/// ("HB.forceShowWindow"), so each change shows on the real shelf; each such request is
/// followed by one "HB.resetForceWindow" when the pane is switched away from or goes away,
/// and no reset is posted without a request before it.
class HBApperancePreferencesViewController : public NVModuleViewController
{
    Q_OBJECT

public:
    /// The opacity slider's steps per unit of windowAlpha.
    static constexpr int opacityScale = 100;

    using NVModuleViewController::NVModuleViewController;
    ~HBApperancePreferencesViewController() override;

    static std::unique_ptr<HBApperancePreferencesViewController> controller()
    {
        return NVViewController::controller<HBApperancePreferencesViewController>();
    }

    QString moduleTitle() const override { return QStringLiteral("Appearance"); }

    /// Sets every control from the settings.
    void updateUI();

    void nv_viewDidLoad() override;
    void nv_viewWillAppear() override;
    void nv_viewWillDisappear() override;

    // Control actions.
    void colorWellDidChange();
    void opacityDidChange();
    void disableAnimationsDidChange();
    void positionDidChange(QAction *item);

    // Outlets.
    ZRColorWell *colorWell() const { return m_colorWell; }
    QSlider *opacitySlider() const { return m_opacitySlider; }
    QCheckBox *disableAnimationsCheckbox() const { return m_disableAnimationsCheckbox; }
    QPushButton *positionDropDown() const { return m_positionDropDown; }
    /// The position items; each carries its windowPosition value as data.
    QList<QAction *> positionItems() const;

private:
    /// Posts the reset of the pane's own request, if one is outstanding.
    void releaseShelf();

    ZRColorWell *m_colorWell = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QCheckBox *m_disableAnimationsCheckbox = nullptr;
    QPushButton *m_positionDropDown = nullptr;
    QMenu *m_positionMenu = nullptr;
    /// The pane asked the shelf to stay visible and has not released it yet.
    bool m_forcesShelf = false;
};
