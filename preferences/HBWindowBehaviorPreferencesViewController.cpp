// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBWindowBehaviorPreferencesViewController.h"

#include "HBAppExceptionManager.h"
#include "HBUserDefaults.h"
#include "NVInterfaceFiles.h"
#include "NVPreferencesWindowController.h"
#include "PWAddExceptionWindowController.h"
#include "ui_HBWindowBehaviorPreferencesViewController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

NV_INTERFACE_FILE(HBWindowBehaviorPreferencesViewController);

namespace {

// A stored value outside the menu's range shows no selection rather than a wrong entry; the cast
// to int happens only after the range check.
void selectIndex(QComboBox *menu, qint64 index)
{
    if (menu)
        menu->setCurrentIndex(index >= 0 && index < menu->count() ? int(index) : -1);
}

} // namespace

HBWindowBehaviorPreferencesViewController::~HBWindowBehaviorPreferencesViewController() = default;

void HBWindowBehaviorPreferencesViewController::nv_viewDidLoad()
{
    NVModuleViewController::nv_viewDidLoad();
    m_hidingDropdown = outlet<QComboBox>(QStringLiteral("hidingDropdown"));
    m_dragBehaviorDropDown = outlet<QComboBox>(QStringLiteral("dragBehaviorDropDown"));
    m_automaticallyShowWindowCheckbox = outlet<QCheckBox>(QStringLiteral("automaticallyShowWindowCheckbox"));
    m_tableView = outlet<QListWidget>(QStringLiteral("tableView"));
    m_removeButton = outlet<QPushButton>(QStringLiteral("removeButton"));

    const HBUserDefaults &defaults = HBUserDefaults::standardUserDefaults();
    selectIndex(m_hidingDropdown, defaults.windowHidingBehavior());
    selectIndex(m_dragBehaviorDropDown, defaults.draggingBehavior());
    if (m_automaticallyShowWindowCheckbox)
        m_automaticallyShowWindowCheckbox->setChecked(defaults.automaticallyShowWindow());

    // The menu index itself is stored as the setting, so the item order in the interface file must
    // match the setting values.
    if (m_hidingDropdown)
        connect(m_hidingDropdown, &QComboBox::activated, this,
            [](int index) { HBUserDefaults::standardUserDefaults().setWindowHidingBehavior(index); });
    if (m_dragBehaviorDropDown)
        connect(m_dragBehaviorDropDown, &QComboBox::activated, this,
            [](int index) { HBUserDefaults::standardUserDefaults().setDraggingBehavior(index); });
    if (m_automaticallyShowWindowCheckbox)
        connect(m_automaticallyShowWindowCheckbox, &QCheckBox::clicked, this,
            [](bool on) { HBUserDefaults::standardUserDefaults().setAutomaticallyShowWindow(on); });
    if (auto *addButton = outlet<QPushButton>(QStringLiteral("addButton")))
        connect(
            addButton, &QPushButton::clicked, this, &HBWindowBehaviorPreferencesViewController::addException);
    if (m_removeButton)
        connect(m_removeButton, &QPushButton::clicked, this,
            &HBWindowBehaviorPreferencesViewController::removeException);
    if (m_tableView) {
        m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_tableView, &QWidget::customContextMenuRequested, this,
            &HBWindowBehaviorPreferencesViewController::showContextMenu);
        connect(m_tableView, &QListWidget::itemSelectionChanged, this,
            &HBWindowBehaviorPreferencesViewController::tableViewSelectionDidChange);
    }
    reloadData();
}

void HBWindowBehaviorPreferencesViewController::reloadData()
{
    // m_apps keeps the manager's order; table rows are built in that order, so a row number is
    // also the index passed to removeAppsAtIndexes.
    m_apps = HBAppExceptionManager::sharedManager().apps();
    if (m_tableView) {
        m_tableView->clear();
        for (const HBBlacklistedAppPtr &app : std::as_const(m_apps)) {
            const QImage icon = app->icon();
            auto *item = new QListWidgetItem(
                icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)), app->name(), m_tableView);
            item->setData(Qt::AccessibleTextRole, app->name());
            item->setToolTip(app->bundle());
        }
    }
    // The rebuilt table has no selection, so the remove button is updated here.
    tableViewSelectionDidChange();
}

QList<int> HBWindowBehaviorPreferencesViewController::selectedOrClickedIndexes() const
{
    QList<int> rows;
    if (!m_tableView)
        return rows;
    // Sorted and de-duplicated so the manager receives each row once, in ascending order.
    for (const QModelIndex &index : m_tableView->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Example: with rows 1 and 3 selected, a right click on row 5 acts on {5} alone, while one on
    // row 3 acts on {1, 3}; the count check ignores a clicked row that no longer exists.
    if (m_clickedRow >= 0 && m_clickedRow < m_tableView->count() && !rows.contains(m_clickedRow))
        return {m_clickedRow};
    return rows;
}

void HBWindowBehaviorPreferencesViewController::setClickedRow(int row)
{
    m_clickedRow = row;
    // The remove button counts the clicked row too, so it is refreshed whenever that row changes.
    tableViewSelectionDidChange();
}

void HBWindowBehaviorPreferencesViewController::tableViewSelectionDidChange()
{
    if (m_removeButton)
        m_removeButton->setEnabled(!selectedOrClickedIndexes().isEmpty());
}

void HBWindowBehaviorPreferencesViewController::showContextMenu(const QPoint &position)
{
    QListWidget *table = m_tableView;
    if (!table)
        return;
    const QModelIndex index = table->indexAt(position);
    // A click on empty space opens no menu.
    if (!index.isValid())
        return;
    setClickedRow(index.row());
    QMenu menu(table);
    QAction *remove = menu.addAction(QStringLiteral("Remove from the List"));
    // exec blocks until the menu closes, so the clicked row stays set while a removal runs.
    if (menu.exec(table->viewport()->mapToGlobal(position)) == remove)
        removeException();
    setClickedRow(-1);
}

void HBWindowBehaviorPreferencesViewController::removeException()
{
    const QList<int> rows = selectedOrClickedIndexes();
    if (rows.isEmpty()) {
        QApplication::beep();
        return;
    }
    // Cleared before reloading so the old clicked row does not pick an entry that has moved into
    // its place.
    m_clickedRow = -1;
    HBAppExceptionManager::sharedManager().removeAppsAtIndexes(rows);
    reloadData();
}

void HBWindowBehaviorPreferencesViewController::addException()
{
    // Only a sheet that is still showing blocks a new one; a controller left from a finished sheet
    // is replaced.
    if (m_addWindowController && m_addWindowController->isSheet())
        return;
    m_addWindowController = PWAddExceptionWindowController::controller();
    PWAddExceptionWindowController *sheet = m_addWindowController.get();
    // A QPointer, because the preferences window may be destroyed before the delayed call below
    // runs.
    QPointer<NVPreferencesWindowController> preferences
        = qobject_cast<NVPreferencesWindowController *>(parentWindowController());
    // The sheet takes the focus; the preferences window must not take that for another
    // application's.
    if (NVPreferencesWindowController *owner = preferences.data())
        owner->setCanHide(false);
    sheet->setCompletionBlock([this, sheet, preferences] {
        reloadData();
        // The sheet is still finishing its own call; it goes a moment later.
        QTimer::singleShot(sheetSettleMs, this, [this, sheet, preferences] {
            // A newer sheet opened in the meantime is not released.
            if (m_addWindowController.get() == sheet)
                m_addWindowController.reset();
            if (NVPreferencesWindowController *owner = preferences.data())
                owner->setCanHide(true);
        });
    });
    sheet->beginSheetInWindow(parentWindow());
}
