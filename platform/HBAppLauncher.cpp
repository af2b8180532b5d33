// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBAppLauncher.h"

#include "HBModuleLoader.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLauncher, "kelvora.platform.launcher")

namespace {

// A QPointer, so that a launcher destroyed after being installed reads as null here and
// sharedLauncher() falls back to GIO's again.
QPointer<HBAppLauncher> &installedLauncher()
{
    static QPointer<HBAppLauncher> launcher;
    return launcher;
}

/// GIO's answers, from the module that links it: GIO and what it pulls in are loaded the
/// first time a menu asks, not at every start.
class HBGioAppLauncher final : public HBAppLauncher
{
public:
    // Answers empty both when the module can't be loaded and when its lookup reports failure; a
    // list the failed call partly filled is dropped.
    QList<HBApplicationEntry> applicationsForType(const QString &mimeType) override
    {
        QList<HBApplicationEntry> applications;
        if (!load() || !m_applications(mimeType, &applications))
            return {};
        return applications;
    }

    // Each file is passed as a fully encoded URI, so a name with spaces or non-ASCII bytes reaches
    // the module as one percent-encoded string.
    bool launch(const QString &applicationPath, const QList<QUrl> &files, QString *error) override
    {
        if (!load()) {
            if (error)
                *error = m_loadError;
            return false;
        }
        QStringList uris;
        for (const QUrl &url : files)
            uris.append(url.toString(QUrl::FullyEncoded));
        return m_launch(applicationPath, uris, error);
    }

private:
    // The module is tried only once: after a failure, every later call answers false without
    // loading again, and m_loadError keeps the first reason.
    bool load()
    {
        if (m_tried)
            return m_applications && m_launch;
        m_tried = true;
        QString error;
        // The launch symbol is looked up only after this one resolved, so `error` holds the
        // message of whichever lookup failed.
        m_applications = reinterpret_cast<HBGioApplicationsForType>(HBModuleLoader::resolve(
            QStringLiteral("kelvora_gio.so"), HBGioApplicationsForTypeSymbol, &error));
        if (m_applications)
            m_launch = reinterpret_cast<HBGioLaunch>(
                HBModuleLoader::resolve(QStringLiteral("kelvora_gio.so"), HBGioLaunchSymbol, &error));
        if (!m_applications || !m_launch) {
            m_loadError = QStringLiteral("The application launcher could not be loaded: %1").arg(error);
            qCWarning(lcLauncher, "%s", qPrintable(m_loadError));
            return false;
        }
        return true;
    }

    bool m_tried = false;
    HBGioApplicationsForType m_applications = nullptr;
    HBGioLaunch m_launch = nullptr;
    QString m_loadError;
};

} // namespace

HBAppLauncher::HBAppLauncher(QObject *parent)
    : QObject(parent)
{ }

HBAppLauncher::~HBAppLauncher() = default;

// The GIO launcher is a function-local static, built by the first call that finds nothing
// installed, and it lives until exit.
HBAppLauncher *HBAppLauncher::sharedLauncher()
{
    if (HBAppLauncher *launcher = installedLauncher())
        return launcher;
    static HBGioAppLauncher gioLauncher;
    return &gioLauncher;
}

// Passing nullptr brings back the GIO default.
void HBAppLauncher::setSharedLauncher(HBAppLauncher *launcher)
{
    installedLauncher() = launcher;
}
