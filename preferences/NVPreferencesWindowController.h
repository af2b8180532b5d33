// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBHotKeyAvailability.h"
#include "NVModuleViewController.h"
#include "NVWindowController.h"

#include <QList>
#include <QListView>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class HBSidebarRowView;
class QStandardItemModel;

/// The preferences window: a sidebar of panes on the left, the selected pane on the right.
/// Selecting a row shows its pane, retitles the window and fits the window to the pane.
/// The window closes itself when another application takes the focus (unless canHide()
/// is false), and a close by the user tells, once or until told not to, that Kelvora keeps
/// running. Main thread only.
class NVPreferencesWindowController : public NVWindowController
{
    Q_OBJECT

public:
    /// The sidebar's rows.
    enum Row { WelcomeRow = 0, GeneralRow = 1, WindowBehaviorRow = 2, AppearanceRow = 3, AboutRow = 4 };

    /// Shows the close notice and answers whether the user asked not to see it again.
    using QuitAlertPresenter = std::function<bool(QWidget *window)>;

    explicit NVPreferencesWindowController(QObject *parent = nullptr);
    ~NVPreferencesWindowController() override;

    static std::unique_ptr<NVPreferencesWindowController> controller()
    {
        return NVWindowController::controller<NVPreferencesWindowController>();
    }

    /// The panes, in sidebar order; empty until the window is loaded.
    QList<NVModuleViewController *> modules() const;
    NVModuleViewController *currentModule() const { return m_currentModule; }

    /// Selects the sidebar row, which shows its pane; nothing when the window is not
    /// loaded, the row does not exist or is selected already.
    void selectModuleAtRow(int row);
    /// The selected sidebar row; -1 when none.
    int selectedRow() const;
    /// Shows the general pane with the keyboard focus in its global shortcut field.
    void showShortcutField();
    /// Shows a pane: hooks, the module area, the window's size and title.
    void setCurrentModule(NVModuleViewController *module);

    /// Fits the window to the pane; false (and nothing changes) without a window or when
    /// the pane's size is zero.
    bool resizeWindowIfNeededForViewController(NVModuleViewController *module, bool animated);
    /// The window content size for a pane, without the sidebar's own need.
    QSize windowSizeWithController(NVModuleViewController *module);
    /// The content height the sidebar needs to show every row.
    int sidebarHeightNeed();

    /// Whether the window may close itself when another application takes the focus.
    bool canHide() const { return m_canHide; }
    void setCanHide(bool canHide) { m_canHide = canHide; }

    /// The window lost the focus to `newKeyWindow` (none: another application has it).
    void windowDidResignKey(QWidget *newKeyWindow);
    /// Closes the window as the user would, with the close notice.
    bool windowShouldClose();

    /// The close notice; the default shows a modal message box.
    void setQuitAlertPresenter(QuitAlertPresenter presenter) { m_quitAlertPresenter = std::move(presenter); }
    static bool showQuitAlert(QWidget *window);

    /// How the general pane tries a recorded hot key before storing it.
    void setHotKeyChecker(HBHotKeyChecker checker);

    /// The outlets.
    QWidget *contentView() const { return m_contentView; }
    QWidget *moduleContentView() const { return m_moduleContentView; }
    QListView *tableView() const { return m_tableView; }
    HBSidebarRowView *rowView() const { return m_rowView; }

    void nv_viewDidLoad() override;

Q_SIGNALS:
    /// The window is closing (by the user or by itself).
    void windowWillClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tableViewSelectionDidChange();
    void layOutWindow();

    std::vector<std::unique_ptr<NVModuleViewController>> m_modules;
    QPointer<NVModuleViewController> m_currentModule;
    QWidget *m_contentView = nullptr;
    QWidget *m_moduleContentView = nullptr;
    QListView *m_tableView = nullptr;
    QStandardItemModel *m_sidebarModel = nullptr;
    HBSidebarRowView *m_rowView = nullptr;
    QuitAlertPresenter m_quitAlertPresenter;
    bool m_canHide = false;
    bool m_closingWithoutAlert = false;
};
