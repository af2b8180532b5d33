// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBBlacklistedApp.h"
#include "NVModuleViewController.h"
#include "PWAddExceptionWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <memory>

/// The window behaviour pane: when a drag shows the shelf, and the exception list with its
/// add sheet and remove button. Every control writes its setting at once.
class HBWindowBehaviorPreferencesViewController : public NVModuleViewController
{
    Q_OBJECT

public:
    /// How long after the add sheet ends the preferences window may close itself again.
    static constexpr int sheetSettleMs = 300;

    using NVModuleViewController::NVModuleViewController;
    ~HBWindowBehaviorPreferencesViewController() override;

    static std::unique_ptr<HBWindowBehaviorPreferencesViewController> controller()
    {
        return NVViewController::controller<HBWindowBehaviorPreferencesViewController>();
    }

    QString moduleTitle() const override { return QStringLiteral("Window Behavior"); }

    void nv_viewDidLoad() override;

    /// Opens the add-exception sheet over the preferences window.
    void addException();
    /// Removes the selected entries, or the right-clicked one; beeps when there are none.
    void removeException();
    /// Reads the list again and reloads the table.
    void reloadData();

    /// The rows a command acts on: the selection, or the right-clicked row alone when it
    /// lies outside the selection.
    QList<int> selectedOrClickedIndexes() const;
    /// The row under the pointer of the open context menu; -1 when none.
    void setClickedRow(int row);

    QList<HBBlacklistedAppPtr> apps() const { return m_apps; }
    PWAddExceptionWindowController *addWindowController() const { return m_addWindowController.get(); }

    // Outlets.
    QComboBox *hidingDropdown() const { return m_hidingDropdown; }
    QComboBox *dragBehaviorDropDown() const { return m_dragBehaviorDropDown; }
    QCheckBox *automaticallyShowWindowCheckbox() const { return m_automaticallyShowWindowCheckbox; }
    QListWidget *tableView() const { return m_tableView; }
    QPushButton *removeButton() const { return m_removeButton; }

private:
    void tableViewSelectionDidChange();
    void showContextMenu(const QPoint &position);

    QComboBox *m_hidingDropdown = nullptr;
    QComboBox *m_dragBehaviorDropDown = nullptr;
    QCheckBox *m_automaticallyShowWindowCheckbox = nullptr;
    QListWidget *m_tableView = nullptr;
    QPushButton *m_removeButton = nullptr;
    QList<HBBlacklistedAppPtr> m_apps;
    std::unique_ptr<PWAddExceptionWindowController> m_addWindowController;
    int m_clickedRow = -1;
};
