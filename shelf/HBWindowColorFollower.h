// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class HBUserDefaults;
class QColor;
class QWidget;

/// Hands the setting windowColor to the views of a window that draw with it (backgrounds,
/// buttons and labels that stay readable on it, the list's rows), at once and on every
/// change, so that the views never read the settings themselves. Main thread only.
class HBWindowColorFollower : public QObject
{
    Q_OBJECT

public:
    /// `settings` must outlive the follower.
    explicit HBWindowColorFollower(HBUserDefaults &settings, QObject *parent = nullptr);

    /// Gives the views at and below `root` the current colour, and every later one.
    void follow(QWidget *root);
    /// Gives the views at and below `root` the colour `windowColor`.
    static void apply(QWidget *root, const QColor &windowColor);

private:
    HBUserDefaults &m_settings;
    QList<QPointer<QWidget>> m_roots;
};
