// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBAppLauncher.h"

#include <QHash>
#include <QList>
#include <QPair>

/// A launcher that tests drive by hand: it answers the applications it is given per MIME
/// type and records each launch, refusing those it is told to.
class HBFakeAppLauncher final : public HBAppLauncher
{
    Q_OBJECT
public:
    using HBAppLauncher::HBAppLauncher;

    QList<HBApplicationEntry> applicationsForType(const QString &mimeType) override
    {
        askedTypes.append(mimeType);
        return applications.value(mimeType);
    }
    bool launch(const QString &applicationPath, const QList<QUrl> &files, QString *error) override
    {
        launches.append({applicationPath, files});
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return false;
        }
        return true;
    }

    QHash<QString, QList<HBApplicationEntry>> applications;
    QStringList askedTypes;
    QList<QPair<QString, QList<QUrl>>> launches;
    /// When set, every launch fails with this text.
    QString failure;
};
