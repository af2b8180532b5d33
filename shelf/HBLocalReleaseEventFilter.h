// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>

/// The local input monitor: an application-wide filter that reports left-button releases
/// over any of this program's windows. It looks at nothing else, so events the shelf's own
/// filters watch are not seen twice. Main thread only.
class HBLocalReleaseEventFilter : public QObject
{
    Q_OBJECT

public:
    /// Installs itself on the application.
    explicit HBLocalReleaseEventFilter(QObject *parent = nullptr);

Q_SIGNALS:
    /// The left button was released at `screenLocation`.
    void released(const QPoint &screenLocation);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
