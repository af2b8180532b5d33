// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

/// Watches the shelf window alone for the pointer entering and leaving it. Installed on the
/// window only (not application-wide), so that each crossing is seen once. Main thread only.
class HBShelfPanelEventFilter : public QObject
{
    Q_OBJECT

public:
    /// Installs itself on `panel`.
    explicit HBShelfPanelEventFilter(QWidget *panel, QObject *parent = nullptr);

Q_SIGNALS:
    void entered();
    void exited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *m_panel;
};
