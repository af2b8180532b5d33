// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>

/// The web addresses the program opens: one place to change them.
namespace HBProductLinks {

/// The project's page; also where updates are found (Kelvora has no updater of its own:
/// "Check for Updates…" opens it).
inline QUrl projectPage()
{
    return QUrl(QStringLiteral("https://www.norvale.com/kelvora/"));
}
/// Customer support.
inline QUrl customerSupport()
{
    return QUrl(QStringLiteral("https://www.norvale.com/kelvora/support/"));
}
/// The form for sending feedback.
inline QUrl feedback()
{
    return QUrl(QStringLiteral("https://www.norvale.com/support/request/"));
}
/// The maker's other applications.
inline QUrl moreApps()
{
    return QUrl(QStringLiteral("https://www.norvale.com/apps/"));
}

} // namespace HBProductLinks
