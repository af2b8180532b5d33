// SPDX-License-Identifier: GPL-3.0-or-later
#include "PWAddExceptionWindowController.h"

#include "HBAppExceptionManager.h"
#include "HBBlacklistedApp.h"
#include "HBWorkspace.h"
#include "NVContrast.h"
#include "NVInterfaceFiles.h"
#include "PreferencesLogging.h"
#include "PropertyList.h"
#include "ui_PWAddExceptionWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>

NV_INTERFACE_FILE(PWAddExceptionWindowController);

// A Qt resource path, read from the application's compiled-in resources.
const QString PWAddExceptionWindowController::ignoreListPath = QStringLiteral(":/ExceptionIgnoreList.plist");

PWAddExceptionWindowController::PWAddExceptionWindowController(QObject *parent)
    : NVWindowController(parent)
{ }

PWAddExceptionWindowController::~PWAddExceptionWindowController()
{
    if (isWindowLoaded() && window())
        window()->removeEventFilter(this);
}

std::optional<QStringList> PWAddExceptionWindowController::arrayFromPropertyListAtPath(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives no value and no log entry.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QVariant root = PropertyList::fromData(file.readAll());
    if (root.typeId() != QMetaType::QVariantList) {
        qCWarning(lcPreferences) << "Property list isn't an array";
        return std::nullopt;
    }
    QStringList strings;
    // Entries that are not strings are skipped silently: an array of one string and one number
    // yields one string.
    for (const QVariant &value : root.toList()) {
        if (value.typeId() == QMetaType::QString)
            strings.append(value.toString());
    }
    return strings;
}

void PWAddExceptionWindowController::nv_viewDidLoad()
{
    QWidget *window = this->window();
    m_tableView = window->findChild<QListWidget *>(QStringLiteral("tableView"));
    m_addButton = window->findChild<QPushButton *>(QStringLiteral("addButton"));
    if (auto *cancelButton = window->findChild<QPushButton *>(QStringLiteral("cancelButton")))
        connect(cancelButton, &QPushButton::clicked, this, &PWAddExceptionWindowController::cancel);
    if (auto *refreshButton = window->findChild<QPushButton *>(QStringLiteral("refreshButton")))
        connect(refreshButton, &QPushButton::clicked, this, &PWAddExceptionWindowController::refreshApps);
    if (m_addButton)
        connect(m_addButton, &QPushButton::clicked, this, &PWAddExceptionWindowController::add);
    if (m_tableView)
        connect(m_tableView, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
            didToggleChecked(m_tableView->row(item), item->checkState() == Qt::Checked);
        });
    // A hint, quieter than the list but still readable (disabled text is not).
    nv_makeSecondaryText(window->findChild<QLabel *>(QStringLiteral("refreshLabel")));
    // Escape ends the sheet just as the cancel button does.
    auto *escape = new QShortcut(QKeySequence::Cancel, window);
    connect(escape, &QShortcut::activated, this, &PWAddExceptionWindowController::cancel);
    window->installEventFilter(this);

    // A missing or malformed ignore list ignores nothing.
    m_ignoredApps = arrayFromPropertyListAtPath(ignoreListPath).value_or(QStringList());
    // A snapshot taken at load: applications added to the manager later are not seen by
    // appIsBlacklisted.
    for (const HBBlacklistedAppPtr &app : HBAppExceptionManager::sharedManager().apps()) {
        m_existingNames.append(app->name());
        m_existingBundles.append(app->bundle());
    }
    m_checkedApplications.clear();
    refreshApps();
    // Nothing is checked yet, so adding starts disabled.
    if (m_addButton)
        m_addButton->setEnabled(false);
}

bool PWAddExceptionWindowController::appIsBlacklisted(const HBRunningApplication &application) const
{
    // A name match alone hides an application, even one with a different identifier.
    return m_existingBundles.contains(application.bundleIdentifier)
        || m_existingNames.contains(application.localizedName);
}

void PWAddExceptionWindowController::updateRunningApplications()
{
    QList<HBRunningApplication> running;
    // Without a shared workspace nothing is offered.
    if (HBWorkspace *workspace = HBWorkspace::sharedWorkspace())
        running = workspace->runningApplications();
    running.erase(std::remove_if(running.begin(), running.end(),
                      [](const HBRunningApplication &app) {
                          // Checks are keyed by identifier and rows show the name, so an entry
                          // lacking either is dropped.
                          return app.bundleIdentifier.isEmpty() || app.localizedName.isEmpty();
                      }),
        running.end());
    // Stable, so names equal apart from case, such as "alpha" and "Alpha", keep the workspace's
    // order.
    std::stable_sort(
        running.begin(), running.end(), [](const HBRunningApplication &a, const HBRunningApplication &b) {
            return a.localizedName.compare(b.localizedName, Qt::CaseInsensitive) < 0;
        });
    QList<HBRunningApplication> offered;
    for (const HBRunningApplication &app : std::as_const(running)) {
        if (app.activationPolicy != HBRunningApplication::ActivationPolicy::Regular || appIsBlacklisted(app)
            || m_ignoredApps.contains(app.localizedName) || m_ignoredApps.contains(app.bundleIdentifier))
            continue;
        // An application with two processes is offered once.
        const bool seen
            = std::any_of(offered.cbegin(), offered.cend(), [&app](const HBRunningApplication &other) {
                  return other.bundleIdentifier == app.bundleIdentifier;
              });
        // Of several processes sharing an identifier, the first in sorted order is kept.
        if (!seen)
            offered.append(app);
    }
    // Checks are kept separately by identifier, so an application still running keeps its tick
    // across refreshes.
    m_runningApplications = offered;
}

void PWAddExceptionWindowController::refreshApps()
{
    updateRunningApplications();
    reloadTable();
    updateAddButton();
}

void PWAddExceptionWindowController::reloadTable()
{
    if (!m_tableView)
        return;
    const QSignalBlocker blocker(m_tableView);
    m_tableView->clear();
    for (const HBRunningApplication &app : std::as_const(m_runningApplications)) {
        auto *item = new QListWidgetItem(app.icon, app.localizedName, m_tableView);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Identifiers never toggled read as false, so their rows start unchecked.
        item->setCheckState(m_checkedApplications.value(app.bundleIdentifier) ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::AccessibleTextRole, app.localizedName);
    }
}

void PWAddExceptionWindowController::didToggleChecked(int row, bool checked)
{
    // The row indexes m_runningApplications, which matches the table while the table was built
    // from the current list.
    if (row < 0 || row >= m_runningApplications.size())
        return;
    // insert overwrites, so unchecking stores false instead of removing the entry.
    m_checkedApplications.insert(m_runningApplications.at(row).bundleIdentifier, checked);
    updateAddButton();
}

void PWAddExceptionWindowController::updateAddButton()
{
    if (m_addButton)
        m_addButton->setEnabled(!blacklistedApps().isEmpty());
}

QList<HBRunningApplication> PWAddExceptionWindowController::blacklistedApps() const
{
    QList<HBRunningApplication> checked;
    // Checked applications that are no longer offered are left out.
    for (const HBRunningApplication &app : m_runningApplications) {
        if (m_checkedApplications.value(app.bundleIdentifier))
            checked.append(app);
    }
    return checked;
}

void PWAddExceptionWindowController::add()
{
    // m_ended makes add and cancel work only once, so the completion runs once.
    if (m_ended)
        return;
    // Applications that quit since the sheet was filled are not added.
    updateRunningApplications();
    const QList<HBRunningApplication> apps = blacklistedApps();
    if (apps.isEmpty()) {
        // Nothing checked is still running: the table is redrawn to show the current state, a beep
        // sounds and the sheet stays open.
        refreshApps();
        QApplication::beep();
        return;
    }
    HBAppExceptionManager &manager = HBAppExceptionManager::sharedManager();
    for (const HBRunningApplication &app : apps) {
        // Checked against the manager's current list, not the snapshot, so nothing is added twice.
        if (manager.blacklistedAppWithBundle(app.bundleIdentifier))
            continue;
        manager.addBlackListedApp(
            HBBlacklistedApp::appWithName(app.localizedName, app.bundleIdentifier, app.iconImage()));
    }
    // Here the completion runs before the sheet closes; cancel closes it first.
    m_ended = true;
    if (m_completionBlock)
        m_completionBlock();
    closeSheet();
}

void PWAddExceptionWindowController::cancel()
{
    if (m_ended)
        return;
    // Marked ended before closing, so eventFilter lets any later Close event through instead of
    // calling cancel again.
    m_ended = true;
    closeSheet();
    if (m_completionBlock)
        m_completionBlock();
}

bool PWAddExceptionWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the sheet's window from its title bar is a cancel, so the completion runs.
    if (isWindowLoaded() && watched == window() && event->type() == QEvent::Close && isSheet() && !m_ended) {
        // The title-bar close is refused and handled as a cancel, whose closeSheet ends the sheet;
        // non-sheet windows and ended sheets fall through to the base class.
        event->ignore();
        cancel();
        return true;
    }
    return NVWindowController::eventFilter(watched, event);
}
