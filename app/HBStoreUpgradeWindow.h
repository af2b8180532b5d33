// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QProgressBar;

/// The small window that tells the user why the launch waits while the store of an older
/// Kelvora is upgraded (HBObjectStore::upgradeProgress, reported only for an upgrade that
/// takes longer than half a second). The launch makes it at the first report; it follows
/// the ones after and hides when the upgrade is over. Between reports the program is inside
/// SQLite: each report repaints the window by running the event loop once without user
/// input.
class HBStoreUpgradeWindow final : public QWidget
{
    Q_OBJECT

public:
    HBStoreUpgradeWindow();
    ~HBStoreUpgradeWindow() override;

    /// `done` from 0 to 1; 1 hides the window.
    void setProgress(double done);

private:
    QProgressBar *m_bar = nullptr;
};
