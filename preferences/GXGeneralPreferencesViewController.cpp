// SPDX-License-Identifier: GPL-3.0-or-later
#include "GXGeneralPreferencesViewController.h"

#include "HBShortcutRecorder.h"
#include "HBUserDefaults.h"
#include "NVInterfaceFiles.h"
#include "PreferencesLogging.h"
#include "ui_GXGeneralPreferencesViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

// Runs the general preferences pane. nv_viewDidLoad looks up each control by object name, connects
// it to a setter on the shared HBUserDefaults, and fills the controls through updateUI. updateUI
// runs again whenever the pane is about to appear and whenever startAtLogin changes. Controls
// listen to clicked and activated, so filling them from code writes nothing back. A recorded hot
// key passes two gates before it is stored: it must carry a chord modifier or be a function key,
// and the optional checker must not report it in use. A refused combination puts the stored one
// back in the recorder and explains why in the status label.
NV_INTERFACE_FILE(GXGeneralPreferencesViewController);

namespace {

// A global key without Control, Alt or Super would take a key away from typing in every
// application; function keys are the exception.
bool leavesTypingAlone(const HBKeyCombo &combo)
{
    // Any one of these three flags makes a chord. Example: a letter key with no flags fails both
    // tests, while the F5 keysym with no flags passes through the range test.
    constexpr quint64 chordFlags = HBKeyCombo::ControlFlag | HBKeyCombo::OptionFlag | HBKeyCombo::CommandFlag;
    // In X, the keysyms F1 through F35 are consecutive, so one range covers every function key.
    constexpr qint64 keysymF1 = 0xffbe;
    constexpr qint64 keysymF35 = 0xffe0;
    return (combo.modifierFlags & chordFlags) != 0
        || (combo.keyCode >= keysymF1 && combo.keyCode <= keysymF35);
}

// Lets updateUI set each box without checking it for null itself.
void setChecked(QCheckBox *box, bool on)
{
    if (box)
        box->setChecked(on);
}

} // namespace

GXGeneralPreferencesViewController::~GXGeneralPreferencesViewController() = default;

void GXGeneralPreferencesViewController::nv_viewDidLoad()
{
    // The base class loads the view first. Each outlet below is looked up by object name and stays
    // null when absent.
    NVModuleViewController::nv_viewDidLoad();
    m_startCheckbox = outlet<QCheckBox>(QStringLiteral("startCheckbox"));
    m_hotKeyEnabledCheckbox = outlet<QCheckBox>(QStringLiteral("hotKeyEnabledCheckbox"));
    m_shortcutRecorder = outlet<HBShortcutRecorder>(QStringLiteral("shortcutRecorder"));
    m_hotKeyStatusLabel = outlet<QLabel>(QStringLiteral("hotKeyStatusLabel"));
    m_hideWindowCheckbox = outlet<QCheckBox>(QStringLiteral("hideWindowCheckbox"));
    m_showMenuIconCheckbox = outlet<QCheckBox>(QStringLiteral("showMenuIconCheckbox"));
    m_showDockIconCheckbox = outlet<QCheckBox>(QStringLiteral("showDockIconCheckbox"));
    m_removeItemCheckBox = outlet<QCheckBox>(QStringLiteral("removeItemCheckBox"));
    m_combineCheckbox = outlet<QCheckBox>(QStringLiteral("combineCheckbox"));
    m_dragOperationDropDown = outlet<QComboBox>(QStringLiteral("dragOperationDropDown"));
    m_autoAddScreenshotsCheckbox = outlet<QCheckBox>(QStringLiteral("autoAddScreenshotsCheckbox"));

    HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    // Each check box writes its setting when the user changes it (clicked, not toggled:
    // updateUI() setting a box must not write anything back).
    const auto bind = [this](QCheckBox *box, void (HBUserDefaults::*setter)(bool)) {
        // The setter is captured as a member pointer, and the shared defaults are fetched when the
        // click fires rather than held from here.
        if (box)
            connect(box, &QCheckBox::clicked, this,
                [setter](bool on) { (HBUserDefaults::standardUserDefaults().*setter)(on); });
    };
    bind(m_startCheckbox, &HBUserDefaults::setStartAtLogin);
    bind(m_hotKeyEnabledCheckbox, &HBUserDefaults::setHotKeyEnabled);
    bind(m_hideWindowCheckbox, &HBUserDefaults::setHideAtStartup);
    bind(m_showMenuIconCheckbox, &HBUserDefaults::setShowMenuIcon);
    bind(m_removeItemCheckBox, &HBUserDefaults::setRemoveAfterDrag);
    bind(m_combineCheckbox, &HBUserDefaults::setCombineIntoStacks);
    bind(m_autoAddScreenshotsCheckbox, &HBUserDefaults::setAutomaticallyAddScreenshots);
    // The task-bar box goes through showDockIconDidChange instead of bind, for its guard against
    // quick repeats.
    if (m_showDockIconCheckbox)
        connect(m_showDockIconCheckbox, &QCheckBox::clicked, this,
            &GXGeneralPreferencesViewController::showDockIconDidChange);
    // activated fires only on the user's choice, unlike currentIndexChanged, so updateUI setting
    // the index writes nothing back. The chosen index is stored as the drag operation.
    if (m_dragOperationDropDown)
        connect(m_dragOperationDropDown, &QComboBox::activated, this,
            [](int index) { HBUserDefaults::standardUserDefaults().setDragOperation(index); });
    if (m_shortcutRecorder)
        connect(m_shortcutRecorder, &HBShortcutRecorder::keyComboChanged, this,
            &GXGeneralPreferencesViewController::shortcutRecorderDidChange);

    // Runs after every connection is made; since they listen to clicked and activated, this first
    // fill stores nothing.
    updateUI();
    // The login entry can change outside this pane (the welcome presentation, a failed
    // registration); the check box follows it.
    defaults.observe(
        HBSettingsKeys::startAtLogin, this, [this](const QVariant &, const QVariant &) { updateUI(); });
}

void GXGeneralPreferencesViewController::nv_viewWillAppear()
{
    NVModuleViewController::nv_viewWillAppear();
    // Reads the settings again each time the pane is about to show, since they may have changed
    // while it was hidden.
    updateUI();
}

void GXGeneralPreferencesViewController::updateUI()
{
    const HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    if (m_shortcutRecorder)
        m_shortcutRecorder->setKeyCombo(defaults.hotKeyCombo());
    setChecked(m_startCheckbox, defaults.startAtLogin());
    setChecked(m_hideWindowCheckbox, defaults.hideAtStartup());
    setChecked(m_showMenuIconCheckbox, defaults.showMenuIcon());
    setChecked(m_showDockIconCheckbox, defaults.showIconInDock());
    setChecked(m_removeItemCheckBox, defaults.removeAfterDrag());
    setChecked(m_combineCheckbox, defaults.combineIntoStacks());
    setChecked(m_hotKeyEnabledCheckbox, defaults.hotKeyEnabled());
    if (m_dragOperationDropDown) {
        // Example: with three items in the menu, stored values 0 to 2 select that item, while 3 or
        // -2 clear the selection.
        const qint64 operation = defaults.dragOperation();
        // A hand-edited value outside the menu selects nothing rather than a wrong item.
        m_dragOperationDropDown->setCurrentIndex(
            operation >= 0 && operation < m_dragOperationDropDown->count() ? int(operation) : -1);
    }
    setChecked(m_autoAddScreenshotsCheckbox, defaults.automaticallyAddScreenshots());
}

void GXGeneralPreferencesViewController::showDockIconDidChange()
{
    // The window manager needs a moment to add or drop the task-bar entry; a second
    // change meanwhile would race it.
    QCheckBox *box = m_showDockIconCheckbox;
    // This slot is connected only when the box exists. Disabling it before the write keeps a
    // second click out until the timer re-enables it after dockIconGuardMs.
    box->setEnabled(false);
    HBUserDefaults::standardUserDefaults().setShowIconInDock(box->isChecked());
    // The box is the timer's context, so the re-enable is dropped if the box is destroyed first.
    QTimer::singleShot(dockIconGuardMs, box, [box] { box->setEnabled(true); });
}

void GXGeneralPreferencesViewController::shortcutRecorderDidChange(
    HBShortcutRecorder *recorder, const HBKeyCombo &combo)
{
    // Takes reports only from this pane's own recorder; null and any other recorder are ignored.
    if (!recorder || recorder != m_shortcutRecorder)
        return;
    HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    // An empty combination clears the hot key and skips both checks. A combination that is not a
    // chord is refused before the checker is asked.
    if (!combo.isEmpty() && !leavesTypingAlone(combo)) {
        showHotKeyStatus(QStringLiteral("Add Ctrl, Alt or Super to the key, so that it still types."));
        // Putting the stored combination back keeps the field in agreement with the setting.
        recorder->setKeyCombo(defaults.hotKeyCombo());
        return;
    }
    const HBHotKeyAvailability availability
        = combo.isEmpty() || !m_hotKeyChecker ? HBHotKeyAvailability::Available : m_hotKeyChecker(combo);
    switch (availability) {
    case HBHotKeyAvailability::InUse:
        qCInfo(lcPreferences) << "Hot key in use by another program:" << combo.keyCode << combo.modifierFlags;
        showHotKeyStatus(QStringLiteral("This shortcut is in use by another application."));
        recorder->setKeyCombo(defaults.hotKeyCombo());
        return;
    // Unavailable still stores the combination; only the message says it will not be heard in this
    // session.
    case HBHotKeyAvailability::Unavailable:
        showHotKeyStatus(QStringLiteral("Kelvora cannot listen for shortcuts in this session."));
        break;
    case HBHotKeyAvailability::Available:
        // An empty text clears any earlier warning.
        showHotKeyStatus({});
        break;
    }
    // Reached only for Available and Unavailable; InUse and a non-chord combination return
    // earlier.
    defaults.setHotKeyCombo(combo);
}

void GXGeneralPreferencesViewController::showHotKeyStatus(const QString &text)
{
    if (!m_hotKeyStatusLabel)
        return;
    m_hotKeyStatusLabel->setText(text);
}

void GXGeneralPreferencesViewController::focusShortcutField()
{
    if (!m_shortcutRecorder)
        return;
    // OtherFocusReason marks the focus as given by code, not by a click or Tab.
    m_shortcutRecorder->setFocus(Qt::OtherFocusReason);
}
