// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBHotKeyService.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <utility>

/// A hot-key service that tests drive by hand: it records the grabs, refuses the
/// combinations "held elsewhere", and presses the keys it is told to.
class HBFakeHotKeyService final : public HBHotKeyService
{
    Q_OBJECT
public:
    using Combination = std::pair<quint32, Modifiers>;

    using HBHotKeyService::HBHotKeyService;

    GrabResult grab(quint64 id, quint32 keysym, Modifiers modifiers) override
    {
        calls->append(QStringLiteral("grab %1").arg(id));
        if (heldElsewhere.contains({keysym, modifiers}))
            return GrabResult::InUse;
        if (keysym == 0)
            return GrabResult::Unavailable;
        grabs.insert(id, {keysym, modifiers});
        return GrabResult::Grabbed;
    }
    void ungrab(quint64 id) override
    {
        calls->append(QStringLiteral("ungrab %1").arg(id));
        grabs.remove(id);
    }

    /// Presses and releases the combination; false when nothing holds it.
    bool press(quint32 keysym, Modifiers modifiers)
    {
        const quint64 id = grabs.key({keysym, modifiers}, 0);
        if (id == 0)
            return false;
        Q_EMIT pressed(id);
        Q_EMIT released(id);
        return true;
    }

    QMap<quint64, Combination> grabs;
    QList<Combination> heldElsewhere;
    /// "grab N" and "ungrab N", in the order they came; shared, so that a test can read
    /// what the service's owner did while it was being destroyed.
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
};
