// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBHotKeyAvailability.h"
#include "HBShortcutRecorder.h"
#include "NVModuleViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <memory>

/// The general pane, titled "Preferences": check boxes, the drag-out menu and the hot-key
/// recorder, each bound to one setting. Every control writes its setting as it changes;
/// the controls are read back from the settings whenever the pane is about to appear and
/// whenever startAtLogin changes from anywhere.
class GXGeneralPreferencesViewController : public NVModuleViewController
{
    Q_OBJECT

public:
    /// How long the task-bar check box stays disabled after a change, in milliseconds.
    static constexpr int dockIconGuardMs = 200;

    using NVModuleViewController::NVModuleViewController;
    ~GXGeneralPreferencesViewController() override;

    static std::unique_ptr<GXGeneralPreferencesViewController> controller()
    {
        return NVViewController::controller<GXGeneralPreferencesViewController>();
    }

    QString moduleTitle() const override { return QStringLiteral("Preferences"); }

    /// Sets every control from the settings.
    void updateUI();
    /// Puts the keyboard focus in the shortcut field, ready to record.
    void focusShortcutField();

    /// Tries a recorded hot key before it is stored; without one, every combination is
    /// stored as recorded.
    void setHotKeyChecker(HBHotKeyChecker checker) { m_hotKeyChecker = std::move(checker); }
    /// The recorder's change report: stores the combination when `recorder` is this pane's.
    void shortcutRecorderDidChange(HBShortcutRecorder *recorder, const HBKeyCombo &combo);

    void nv_viewDidLoad() override;
    void nv_viewWillAppear() override;

    // Outlets.
    QCheckBox *startCheckbox() const { return m_startCheckbox; }
    QCheckBox *hotKeyEnabledCheckbox() const { return m_hotKeyEnabledCheckbox; }
    HBShortcutRecorder *shortcutRecorder() const { return m_shortcutRecorder; }
    QLabel *hotKeyStatusLabel() const { return m_hotKeyStatusLabel; }
    QCheckBox *hideWindowCheckbox() const { return m_hideWindowCheckbox; }
    QCheckBox *showMenuIconCheckbox() const { return m_showMenuIconCheckbox; }
    QCheckBox *showDockIconCheckbox() const { return m_showDockIconCheckbox; }
    QCheckBox *removeItemCheckBox() const { return m_removeItemCheckBox; }
    QCheckBox *combineCheckbox() const { return m_combineCheckbox; }
    QComboBox *dragOperationDropDown() const { return m_dragOperationDropDown; }
    QCheckBox *autoAddScreenshotsCheckbox() const { return m_autoAddScreenshotsCheckbox; }

private:
    void showDockIconDidChange();
    void showHotKeyStatus(const QString &text);

    QCheckBox *m_startCheckbox = nullptr;
    QCheckBox *m_hotKeyEnabledCheckbox = nullptr;
    HBShortcutRecorder *m_shortcutRecorder = nullptr;
    QLabel *m_hotKeyStatusLabel = nullptr;
    QCheckBox *m_hideWindowCheckbox = nullptr;
    QCheckBox *m_showMenuIconCheckbox = nullptr;
    QCheckBox *m_showDockIconCheckbox = nullptr;
    QCheckBox *m_removeItemCheckBox = nullptr;
    QCheckBox *m_combineCheckbox = nullptr;
    QComboBox *m_dragOperationDropDown = nullptr;
    QCheckBox *m_autoAddScreenshotsCheckbox = nullptr;
    HBHotKeyChecker m_hotKeyChecker;
};
