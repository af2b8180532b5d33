// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBRunningApplication.h"
#include "NVWindowController.h"

#include <QHash>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// The sheet that adds running applications to the exception list: it offers every
/// regular application now running, sorted by name ignoring case, except those already
/// listed (by identifier or by name, as the list stood when the sheet opened) and those
/// named in the ignore list, each with a check box. It ends itself when the user adds the
/// checked ones or cancels; either way the completion callback runs once.
class PWAddExceptionWindowController : public NVWindowController
{
    Q_OBJECT

public:
    /// The resource that names applications never offered.
    static const QString ignoreListPath;

    explicit PWAddExceptionWindowController(QObject *parent = nullptr);
    ~PWAddExceptionWindowController() override;

    static std::unique_ptr<PWAddExceptionWindowController> controller()
    {
        return NVWindowController::controller<PWAddExceptionWindowController>();
    }

    /// Runs once when the sheet ends, by adding or by cancelling.
    void setCompletionBlock(std::function<void()> block) { m_completionBlock = std::move(block); }

    /// The strings of a property-list file whose root is an array of strings; none (with a
    /// note in the log when the root is something else) for a missing or malformed file.
    static std::optional<QStringList> arrayFromPropertyListAtPath(const QString &path);

    /// Rebuilds the offered applications from the workspace (the table is not reloaded).
    void updateRunningApplications();
    /// updateRunningApplications(), then reloads the table.
    void refreshApps();
    /// Whether the application was on the list when the sheet opened, by identifier or name.
    bool appIsBlacklisted(const HBRunningApplication &application) const;
    /// The checked applications still offered, in table order.
    QList<HBRunningApplication> blacklistedApps() const;
    /// Records the check box of a table row.
    void didToggleChecked(int row, bool checked);

    /// Adds the checked applications and ends the sheet; with none checked it refreshes and
    /// beeps, and the sheet stays open.
    void add();
    /// Ends the sheet without adding anything.
    void cancel();

    QList<HBRunningApplication> runningApplications() const { return m_runningApplications; }
    QStringList ignoredApps() const { return m_ignoredApps; }
    void setIgnoredApps(const QStringList &apps) { m_ignoredApps = apps; }

    // Outlets.
    QListWidget *tableView() const { return m_tableView; }
    QPushButton *addButton() const { return m_addButton; }

    void nv_viewDidLoad() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadTable();
    void updateAddButton();

    std::function<void()> m_completionBlock;
    QListWidget *m_tableView = nullptr;
    QPushButton *m_addButton = nullptr;
    QList<HBRunningApplication> m_runningApplications;
    QHash<QString, bool> m_checkedApplications;
    QStringList m_existingNames;
    QStringList m_existingBundles;
    QStringList m_ignoredApps;
    bool m_ended = false;
};
