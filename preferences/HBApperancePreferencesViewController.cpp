// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBApperancePreferencesViewController.h"

#include "HBNotificationCenter.h"
#include "HBNotifications.h"
#include "HBSettingsModes.h"
#include "HBUserDefaults.h"
#include "NVContrast.h"
#include "NVInterfaceFiles.h"
#include "ZRColorWell.h"
#include "ui_HBApperancePreferencesViewController.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <utility>

// Runs the appearance pane: a color well, an opacity slider, an animations box and a position menu
// built from HBWindowPositionEntries. Each control writes straight to HBUserDefaults, and updateUI
// reads them all back. When the pane is about to appear it posts ForceShowWindow. m_forcesShelf
// records that post, so ResetForceWindow follows once per ForceShowWindow, on hiding or
// destruction, whichever comes first. The menu's check mark also follows windowPosition when it
// changes elsewhere.
NV_INTERFACE_FILE(HBApperancePreferencesViewController);

namespace {

void post(QLatin1StringView name)
{
    HBNotificationCenter::defaultCenter()->post(QString(name));
}

} // namespace

HBApperancePreferencesViewController::~HBApperancePreferencesViewController()
{
    // Destroying the pane while it is shown still ends the force it began.
    releaseShelf();
}

// std::exchange reads and clears the flag in one step, so a second call, such as the destructor
// after nv_viewWillDisappear, posts nothing.
void HBApperancePreferencesViewController::releaseShelf()
{
    // Only a force of its own is reset: a reset posted when the pane forced nothing (closed
    // while another pane was shown) would end a mode the user chose since.
    if (std::exchange(m_forcesShelf, false))
        post(HBNotifications::ResetForceWindow);
}

void HBApperancePreferencesViewController::nv_viewDidLoad()
{
    NVModuleViewController::nv_viewDidLoad();
    m_colorWell = outlet<ZRColorWell>(QStringLiteral("colorWell"));
    m_opacitySlider = outlet<QSlider>(QStringLiteral("opacitySlider"));
    m_disableAnimationsCheckbox = outlet<QCheckBox>(QStringLiteral("disableAnimationsCheckbox"));
    m_positionDropDown = outlet<QPushButton>(QStringLiteral("positionDropDown"));
    nv_makeSecondaryText(outlet<QLabel>(QStringLiteral("appearanceHint")));

    if (m_positionDropDown) {
        // The menu is a child of the button. Without a button there is no menu, positionItems
        // returns empty, and updateUI skips the position part.
        m_positionMenu = new QMenu(m_positionDropDown);
        for (const HBWindowPositionEntry &entry : HBWindowPositionEntries) {
            QAction *item
                = m_positionMenu->addAction(QCoreApplication::translate("HBWindowPosition", entry.title));
            item->setCheckable(true);
            // The position number rides in the item's data; updateUI and positionDidChange match
            // items by it.
            item->setData(qint64(entry.position));
        }
        m_positionDropDown->setMenu(m_positionMenu);
        connect(m_positionMenu, &QMenu::triggered, this,
            &HBApperancePreferencesViewController::positionDidChange);
    }
    if (m_colorWell)
        connect(m_colorWell, &ZRColorWell::colorChanged, this,
            &HBApperancePreferencesViewController::colorWellDidChange);
    // valueChanged also fires while dragging, so each step is written. updateUI blocks the
    // slider's signals so reading the setting back writes nothing.
    if (m_opacitySlider)
        connect(m_opacitySlider, &QSlider::valueChanged, this,
            &HBApperancePreferencesViewController::opacityDidChange);
    // clicked, not toggled, so updateUI's setChecked writes nothing back.
    if (m_disableAnimationsCheckbox)
        connect(m_disableAnimationsCheckbox, &QCheckBox::clicked, this,
            &HBApperancePreferencesViewController::disableAnimationsDidChange);

    // The shelf's own menu changes the position too; the check mark here follows it.
    HBUserDefaults::standardUserDefaults().observe(
        HBSettingsKeys::windowPosition, this, [this](const QVariant &, const QVariant &) { updateUI(); });
    updateUI();
}

void HBApperancePreferencesViewController::nv_viewWillAppear()
{
    NVModuleViewController::nv_viewWillAppear();
    // Posts only when no force is already held, so appearing twice without disappearing sends one
    // request.
    if (!std::exchange(m_forcesShelf, true))
        post(HBNotifications::ForceShowWindow);
}

void HBApperancePreferencesViewController::nv_viewWillDisappear()
{
    NVModuleViewController::nv_viewWillDisappear();
    releaseShelf();
}

QList<QAction *> HBApperancePreferencesViewController::positionItems() const
{
    return m_positionMenu ? m_positionMenu->actions() : QList<QAction *>();
}

void HBApperancePreferencesViewController::updateUI()
{
    const HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    if (m_colorWell)
        m_colorWell->setColor(defaults.windowColor());
    if (m_opacitySlider) {
        const QSignalBlocker blocker(m_opacitySlider);
        // The stored alpha is scaled by opacityScale and rounded to the slider's integer. Example:
        // with a scale of 100, alpha 0.856 sets 86, and opacityDidChange turns 86 back into 0.86.
        m_opacitySlider->setValue(int(std::lround(defaults.windowAlpha() * opacityScale)));
    }
    if (m_disableAnimationsCheckbox)
        m_disableAnimationsCheckbox->setChecked(defaults.disableAnimations());

    const QList<QAction *> items = positionItems();
    if (items.isEmpty())
        return;
    // The items are in no QActionGroup, so checking one would leave the others checked; all are
    // cleared first.
    for (QAction *item : items)
        item->setChecked(false);
    // A stored position no item carries shows the first item, and nothing is written.
    const qint64 position = defaults.windowPosition();
    QAction *selected = items.first();
    for (QAction *item : items) {
        if (item->data().toLongLong() == position) {
            selected = item;
            break;
        }
    }
    selected->setChecked(true);
    // The button shows the chosen entry's text, the first item's included when nothing matched.
    m_positionDropDown->setText(selected->text());
}

void HBApperancePreferencesViewController::colorWellDidChange()
{
    if (const ZRColorWell *well = m_colorWell)
        HBUserDefaults::standardUserDefaults().setWindowColor(well->color());
}

void HBApperancePreferencesViewController::opacityDidChange()
{
    if (const QSlider *slider = m_opacitySlider)
        HBUserDefaults::standardUserDefaults().setWindowAlpha(double(slider->value()) / opacityScale);
}

void HBApperancePreferencesViewController::disableAnimationsDidChange()
{
    if (const QCheckBox *box = m_disableAnimationsCheckbox)
        HBUserDefaults::standardUserDefaults().setDisableAnimations(box->isChecked());
}

void HBApperancePreferencesViewController::positionDidChange(QAction *item)
{
    if (!item)
        return;
    HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    const qint64 position = item->data().toLongLong();
    // Writes only on a real change, so choosing the checked item again does not notify the
    // setting's observers.
    if (defaults.windowPosition() != position)
        defaults.setWindowPosition(position);
    // The setting's observer refreshes the menu; choosing the checked item again must
    // still leave it checked.
    updateUI();
}
