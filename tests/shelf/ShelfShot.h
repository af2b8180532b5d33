// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

/// Saves the shelf's window drawn over a neutral backdrop, so that its rounded corners and
/// translucency show, as `fileName` in KELVORA_SHOTS_DIR; does nothing when that is unset.
inline void saveShelfShot(QWidget *panel, const QString &fileName)
{
    const QString dir = qEnvironmentVariable("KELVORA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QImage shot(panel->size() + QSize(40, 40), QImage::Format_ARGB32);
    shot.fill(QColor(0xd8, 0xdd, 0xe6));
    {
        QPainter painter(&shot);
        painter.setOpacity(panel->windowOpacity());
        painter.drawPixmap(20, 20, panel->grab());
    }
    shot.save(dir + u'/' + fileName);
}
