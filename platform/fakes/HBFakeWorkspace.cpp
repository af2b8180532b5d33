// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFakeWorkspace.h"

void HBFakeWorkspace::setFrontmostApplication(const HBRunningApplication &application)
{
    // Compared before the assignment; the new value is stored even for the same application, so
    // updated fields are kept without a signal.
    const bool changed = !m_frontmost.isSameApplication(application);
    m_frontmost = application;
    if (changed)
        Q_EMIT frontmostApplicationChanged(m_frontmost);
}

HBRunningApplication HBFakeWorkspace::application(
    const QString &bundleIdentifier, const QString &name, qint64 pid)
{
    HBRunningApplication application;
    application.bundleIdentifier = bundleIdentifier;
    // An empty name falls back to the identifier, so application("org.example.A") gets the
    // localized name "org.example.A".
    application.localizedName = name.isEmpty() ? bundleIdentifier : name;
    application.processIdentifier = pid;
    application.activationPolicy = HBRunningApplication::ActivationPolicy::Regular;
    return application;
}
