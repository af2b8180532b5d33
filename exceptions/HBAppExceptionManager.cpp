// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBAppExceptionManager.h"

#include "ExceptionsLogging.h"
#include "HBPaths.h"
#include "HBSettingsModes.h"
#include "HBUserDefaults.h"
#include "HBWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

namespace {

// Icon paths come from the settings file, which anyone can edit: only files inside the
// icons folder are ever deleted.
bool isInIconsFolder(const QString &path)
{
    // An empty icon path is never treated as deletable.
    if (path.isEmpty())
        return false;
    // canonicalFilePath() gives an empty string when the folder does not exist, and then nothing
    // counts as inside it.
    const QString folder = QFileInfo(HBPaths::appIconsDirectory()).canonicalFilePath();
    // Both sides are canonical, so links and ".." are resolved before comparing. "icons/../x.png"
    // has a parent outside the folder, and a file in a subfolder of icons does not match either.
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && parent == folder;
}

} // namespace

HBAppExceptionManager &HBAppExceptionManager::sharedManager()
{
    // C++ guarantees that concurrent first calls wait for the one construction.
    static HBAppExceptionManager manager(HBUserDefaults::standardUserDefaults());
    return manager;
}

HBAppExceptionManager::HBAppExceptionManager(HBUserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // Builds one entry per stored record, in stored order, so that entry i always corresponds to
    // record i.
    const QVariantList records = m_defaults.blacklistedApps();
    QList<HBBlacklistedAppPtr> apps;
    apps.reserve(records.size());
    for (const QVariant &record : records) {
        // Kept even when it is no dictionary: entries and records must stay index for
        // index, since the window-behaviour pane removes entries by index.
        if (!record.canConvert<QVariantMap>())
            qCWarning(lcExceptions) << "DEBUG: exception list record is no dictionary:" << record;
        apps.append(HBBlacklistedApp::appWithDictionary(record));
    }
    // Assigned directly rather than through setApps, so construction emits no appsChanged.
    m_apps = apps;
}

HBAppExceptionManager::~HBAppExceptionManager() = default;

// Only replaces the in-memory list and signals; callers write the stored records first, so
// listeners reading the defaults already see the change.
void HBAppExceptionManager::setApps(const QList<HBBlacklistedAppPtr> &apps)
{
    m_apps = apps;
    Q_EMIT appsChanged();
}

void HBAppExceptionManager::addBlackListedApp(const HBBlacklistedAppPtr &app)
{
    if (!app)
        return;
    QList<HBBlacklistedAppPtr> apps = m_apps;
    apps.append(app);
    // Appends to the stored records as read, rather than rebuilding them from the entries, so
    // earlier records, even malformed ones, stay untouched and aligned.
    QVariantList records = m_defaults.blacklistedApps();
    records.append(app->dictionaryValue());
    m_defaults.setBlacklistedApps(records);
    setApps(apps);
}

void HBAppExceptionManager::removeAppsAtIndexes(const QList<int> &indexes)
{
    QList<HBBlacklistedAppPtr> removed;
    // Out-of-range or negative indexes match nothing, and a repeated index removes its entry only
    // once.
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        if (indexes.contains(int(i)))
            removed.append(m_apps.at(i));
    }
    removeApps(removed);
}

void HBAppExceptionManager::removeBlackListedApp(const HBBlacklistedAppPtr &app)
{
    if (app && m_apps.contains(app))
        removeApps({app});
}

void HBAppExceptionManager::removeApps(const QList<HBBlacklistedAppPtr> &removed)
{
    if (removed.isEmpty())
        return;
    QList<HBBlacklistedAppPtr> remaining;
    QVariantList records;
    // Entries are matched by pointer identity, not by value. The records are rebuilt from the
    // remaining entries, so a malformed record that survives is written back as a dictionary of
    // empty strings.
    for (const HBBlacklistedAppPtr &app : std::as_const(m_apps)) {
        if (removed.contains(app))
            continue;
        remaining.append(app);
        records.append(app->dictionaryValue());
    }
    m_defaults.setBlacklistedApps(records);
    setApps(remaining);

    // Icons are deleted only after the shortened list has been stored.
    for (const HBBlacklistedAppPtr &app : removed) {
        const QString path = app->iconPath();
        // An icon that a remaining entry still shows (the same application listed twice)
        // stays.
        const bool stillShown = std::any_of(remaining.cbegin(), remaining.cend(),
            [&](const HBBlacklistedAppPtr &other) { return other->iconPath() == path; });
        if (!stillShown && isInIconsFolder(path))
            QFile::remove(path);
    }
}

HBBlacklistedAppPtr HBAppExceptionManager::blacklistedAppWithBundle(const QString &bundle) const
{
    if (bundle.isEmpty())
        return nullptr;
    // With the same identifier listed twice, the first entry wins.
    for (const HBBlacklistedAppPtr &app : m_apps) {
        if (app->bundle() == bundle)
            return app;
    }
    return nullptr;
}

HBAppExceptionManager::AutomaticShowing HBAppExceptionManager::automaticShowing(
    const QString &frontmostBundleIdentifier) const
{
    // An empty list allows showing even in the show-only-for-listed mode.
    if (m_apps.isEmpty())
        return AutomaticShowing::Allowed;
    if (frontmostBundleIdentifier == HBWorkspace::ownBundleIdentifier())
        return AutomaticShowing::OwnApplicationFrontmost;
    const bool listed = appIsBlacklistedWithBundle(frontmostBundleIdentifier);
    const bool onlyListedShow = HBWindowHidingBehavior(m_defaults.windowHidingBehavior())
        == HBWindowHidingBehavior::ShowOnlyForListedApps;
    // For example, a listed application in ShowOnlyForListedApps mode gives true == true, so
    // Allowed. An unlisted one in that mode gives false != true, so Excluded; in the other mode,
    // listing excludes.
    return listed == onlyListedShow ? AutomaticShowing::Allowed : AutomaticShowing::Excluded;
}
